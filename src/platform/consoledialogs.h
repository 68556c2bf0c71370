#pragma once
// The dialogs of a run without a display: every box is one line on standard error,
// "Pemlyn: <title>: <text>", and takes its default answer at once. Nothing waits for an answer
// that cannot come. Long work shows one progress line on standard error.
#include "core/ports.h"

#include <chrono>
#include <functional>

namespace pemlyn {

class ConsoleDialogs : public Dialogs {
  public:
    using Writer = std::function<void(const QString& line)>;
    // Writes to standard error unless given another writer.
    explicit ConsoleDialogs(Writer writer = {});

    // The default button's answer.
    int MsgBox(const QString& text, int style, const QString& title) override;
    // OK: the default text.
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    // Cancelled: no file can be chosen.
    void ShowOpen(CommonDialogState& dialog) override;
    void ShowHelp(CommonDialogState& dialog) override;
    // Loads the form, reports it, presses its default button, and closes it if it is still open.
    void ShowModal(FormState& form) override;
    // Nothing: there is no window to click in.
    void PopupMenu(MenuItemState& menu, int style) override;
    void EnterWhatsThisMode() override;
    // Work that lasts longer than the delay shows "Pemlyn: <title>: <text> <n>%". On a terminal the
    // line is rewritten in place; elsewhere (a log) it is written again at every tenth. Never
    // cancelled.
    std::unique_ptr<Progress> ShowProgress(const QString& text, const QString& title) override;
    // Cancelled: there is nothing to choose with.
    int ChooseItem(const QString& prompt, const QString& title, const QStringList& items) override;

    // How long work may run before its progress is shown; whether progress is written to a terminal.
    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
    void setProgressOnTerminal(bool terminal) { progressOnTerminal_ = terminal; }
    // Off: no progress line at all (the user asked for quiet).
    void setProgressShown(bool shown) { progressShown_ = shown; }

    // The one line for a box.
    static QString Line(const QString& title, const QString& text);

  private:
    Writer write_;
    bool ownWriter_ = false;
    std::chrono::milliseconds progressDelay_{500};
    bool progressOnTerminal_ = false;
    bool progressShown_ = true;
};

}  // namespace pemlyn
