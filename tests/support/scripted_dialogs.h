#pragma once
// The Dialogs port for tests: every box is recorded, answers come from a script, and a box the
// script did not expect fails the test.
#include "core/ports.h"
#include "forms/controls.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace pemlyn::test {

struct Shown {
    enum class Kind { MsgBox, InputBox, ShowOpen, ShowHelp, Modal, Popup, WhatsThis, Progress, Choice };
    Kind kind;
    QString text;   // box text, input prompt, form name, menu name, help file, progress text
    int style = 0;  // box style, popup style, help command
    QString title;  // box title, input title, dialog title
    bool operator==(const Shown&) const = default;
};

class ScriptedDialogs : public Dialogs {
  public:
    ~ScriptedDialogs() override;  // fails the test when scripted steps were left unused

    // Script: the next dialog must be this one, answered so.
    ScriptedDialogs& expectMsgBox(QString text, int style, QString title, int answer = mb::Ok);
    ScriptedDialogs& expectInputBox(QString prompt, QString title, QString answer);
    // The action gets the dialog state and sets FileName (or leaves "" for cancel).
    ScriptedDialogs& expectShowOpen(std::function<void(CommonDialogState&)> action);
    ScriptedDialogs& expectShowHelp(std::function<void(CommonDialogState&)> check = {});
    // The action plays the user on the loaded form, for example pressing a button; when the form is
    // still loaded after it, it is unloaded as if closed by its window frame.
    ScriptedDialogs& expectModal(QString formName, std::function<void(FormState&)> action);
    // The action chooses an item (or nothing) of the pop-up menu.
    ScriptedDialogs& expectPopup(QString menuName, std::function<void(MenuItemState&)> action = {});
    ScriptedDialogs& expectWhatsThisMode();
    // A progress window with this title. It asks to cancel once the work reports `cancelAt` steps
    // done (never when negative). Its reports are kept in progressReports().
    ScriptedDialogs& expectProgress(QString title, long cancelAt = -1);
    // A choice among exactly these items, answered with the item's index (-1: cancelled).
    ScriptedDialogs& expectChoice(QString title, QStringList items, int answer);

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    void ShowOpen(CommonDialogState& dialog) override;
    void ShowHelp(CommonDialogState& dialog) override;
    void ShowModal(FormState& form) override;
    void PopupMenu(MenuItemState& menu, int style) override;
    void EnterWhatsThisMode() override;
    std::unique_ptr<Progress> ShowProgress(const QString& text, const QString& title) override;
    int ChooseItem(const QString& prompt, const QString& title, const QStringList& items) override;

    // Everything shown so far, in order.
    const std::vector<Shown>& shown() const { return shown_; }
    // Every (done, total) the progress windows were given, in order.
    const std::vector<std::pair<long, long>>& progressReports() const { return reports_; }
    bool done() const { return script_.empty(); }
    // The default text of every input box shown so far, in order.
    const std::vector<QString>& offered() const { return offered_; }

  private:
    struct Step {
        Shown::Kind kind;
        QString text, title;
        int style = 0;
        int answer = 0;
        QString answerText;
        std::function<void(CommonDialogState&)> dialogAction;
        std::function<void(FormState&)> formAction;
        std::function<void(MenuItemState&)> menuAction;
        QStringList items{};
    };
    Step next(Shown::Kind kind, const QString& what);
    std::deque<Step> script_;
    std::vector<Shown> shown_;
    std::vector<std::pair<long, long>> reports_;
    std::vector<QString> offered_;
};

std::ostream& operator<<(std::ostream& os, const Shown& s);

}  // namespace pemlyn::test
