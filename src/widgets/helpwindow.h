#pragma once
// Pemlyn's help: HTML pages compiled into the program, shown in one help window, and short texts for
// the What's This mode. A help command names a help file and a command the way the classic help
// engine took them; the window maps them onto the pages.
#include "forms/controls.h"

#include <QString>

class QTextBrowser;

namespace pemlyn {

// Help commands used by the program.
namespace helpcmd {
constexpr int Context = 1;     // show the topic HelpContext
constexpr int Quit = 2;        // close the help window
constexpr int Contents = 3;    // the contents page
constexpr int HelpOnHelp = 4;  // how to use help
constexpr int ContextPopup = 8;
}  // namespace helpcmd

struct HelpTarget {
    enum class Action { Show, Quit, NoFile };
    Action action = Action::Show;
    QString page;  // a page name such as "contents.html"; with NoFile the help file asked for
    bool operator==(const HelpTarget&) const = default;
};

// What the help properties of `dialog` ask for. "Pemlyn.hlp" (in any folder, any case) is this
// program's help; "Winhlp32.hlp" and the help-on-help command show the page on using help.
HelpTarget helpTargetFor(const CommonDialogState& dialog);

// Shows the help window (one for the whole program) at the page `dialog` asks for. Pages in
// `programDir`/help take precedence over the built-in ones of the same name.
void showHelp(const CommonDialogState& dialog, const QString& programDir);

// Rich text for the What's This note of a control with this help topic; empty for a topic without
// a page.
QString helpTopicText(int topic);

// The browser of the open help window; null when none is open.
QTextBrowser* helpBrowser();

}  // namespace pemlyn
