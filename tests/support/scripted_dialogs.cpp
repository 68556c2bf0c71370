/*
 * Implements the Dialogs port for tests as a queue of expected steps. The expect methods append a
 * Step and return *this so calls can be chained. Each port method first records its call in
 * shown_, then takes the front Step through next, checks its text and title against that step, and
 * plays the step's answer or action. ShowProgress hands out a ScriptedProgress that adds every
 * report to the shared reports_. The destructor fails the test once for each step that was never
 * taken.
 */
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <ostream>

namespace pemlyn::test {

namespace {
// Every enumerator has a case; "?" covers values outside the enum.
const char* kindName(Shown::Kind kind) {
    switch (kind) {
        case Shown::Kind::MsgBox:
            return "MsgBox";
        case Shown::Kind::InputBox:
            return "InputBox";
        case Shown::Kind::ShowOpen:
            return "ShowOpen";
        case Shown::Kind::ShowHelp:
            return "ShowHelp";
        case Shown::Kind::Modal:
            return "Modal";
        case Shown::Kind::Popup:
            return "Popup";
        case Shown::Kind::WhatsThis:
            return "WhatsThis";
        case Shown::Kind::Progress:
            return "Progress";
        case Shown::Kind::Choice:
            return "Choice";
    }
    return "?";
}
}  // namespace

// Prints, for example, MsgBox("Save?", 3, "Title").
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << kindName(s.kind) << "(\"" << s.text.toStdString() << "\", " << s.style << ", \""
              << s.title.toStdString() << "\")";
}

ScriptedDialogs::~ScriptedDialogs() {
    for (const auto& step : script_) {
        ADD_FAILURE() << "scripted dialog never shown: " << kindName(step.kind) << " \""
                      << step.text.toStdString() << "\"";
    }
}

ScriptedDialogs& ScriptedDialogs::expectMsgBox(QString text, int style, QString title, int answer) {
    // The aggregate order is kind, text, title, style, answer, answerText, dialogAction,
    // formAction, menuAction.
    Step step{Shown::Kind::MsgBox, std::move(text), std::move(title), style, answer, {}, {}, {}, {}};
    script_.push_back(std::move(step));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectInputBox(QString prompt, QString title, QString answer) {
    // The prompt is stored in text, where InputBox compares it, and the answer in answerText.
    Step step{
        Shown::Kind::InputBox, std::move(prompt), std::move(title), 0, 0, std::move(answer), {}, {}, {}};
    script_.push_back(std::move(step));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectShowOpen(std::function<void(CommonDialogState&)> action) {
    // ShowOpen and ShowHelp share the dialogAction slot.
    Step step{Shown::Kind::ShowOpen, {}, {}, 0, 0, {}, std::move(action), {}, {}};
    script_.push_back(std::move(step));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectShowHelp(std::function<void(CommonDialogState&)> check) {
    Step step{Shown::Kind::ShowHelp, {}, {}, 0, 0, {}, std::move(check), {}, {}};
    script_.push_back(std::move(step));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectModal(QString formName, std::function<void(FormState&)> action) {
    // The form name is stored in text so ShowModal can compare it.
    Step step{Shown::Kind::Modal, std::move(formName), {}, 0, 0, {}, {}, std::move(action), {}};
    script_.push_back(std::move(step));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPopup(QString menuName, std::function<void(MenuItemState&)> action) {
    Step step{Shown::Kind::Popup, std::move(menuName), {}, 0, 0, {}, {}, {}, std::move(action)};
    script_.push_back(std::move(step));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectWhatsThisMode() {
    script_.push_back(Step{Shown::Kind::WhatsThis, {}, {}, 0, 0, {}, {}, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectProgress(QString title, long cancelAt) {
    // cancelAt is kept in answer as an int, and ShowProgress reads it back from there.
    Step step{Shown::Kind::Progress, {}, std::move(title), 0, static_cast<int>(cancelAt), {}, {}, {}, {}};
    script_.push_back(std::move(step));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectChoice(QString title, QStringList items, int answer) {
    Step step{Shown::Kind::Choice, {}, std::move(title), 0, answer, {}, {}, {}, {}};
    // items is set after the aggregate, which leaves it empty.
    step.items = std::move(items);
    script_.push_back(std::move(step));
    return *this;
}

ScriptedDialogs::Step ScriptedDialogs::next(Shown::Kind kind, const QString& what) {
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(kind) << ": \"" << what.toStdString() << "\"";
        // With no step left, the caller gets Cancel, or -1 for a choice, so the code under test
        // follows its cancel path.
        return Step{kind, {}, {}, 0, kind == Shown::Kind::Choice ? -1 : mb::Cancel, {}, {}, {}, {}};
    }
    // The step is taken even when its kind is wrong, so one wrong box shifts the script. Callers
    // check step.kind before comparing its fields.
    Step step = std::move(script_.front());
    script_.pop_front();
    if (step.kind != kind) {
        ADD_FAILURE() << "expected " << kindName(step.kind) << " \"" << step.text.toStdString()
                      << "\" but got " << kindName(kind) << " \"" << what.toStdString() << "\"";
    }
    return step;
}

int ScriptedDialogs::MsgBox(const QString& text, int style, const QString& title) {
    shown_.push_back({Shown::Kind::MsgBox, text, style, title});
    Step step = next(Shown::Kind::MsgBox, text);
    // An expected text that is a null QString skips all three checks, and its answer is still
    // returned.
    if (step.kind == Shown::Kind::MsgBox && !step.text.isNull()) {
        EXPECT_EQ(text.toStdString(), step.text.toStdString()) << "message box text";
        EXPECT_EQ(style, step.style) << "message box style for \"" << text.toStdString() << "\"";
        EXPECT_EQ(title.toStdString(), step.title.toStdString()) << "message box title";
    }
    return step.answer;
}

QString ScriptedDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    shown_.push_back({Shown::Kind::InputBox, prompt, 0, title});
    // The default text is recorded even when the box was not expected.
    offered_.push_back(defaultText);
    Step step = next(Shown::Kind::InputBox, prompt);
    if (step.kind == Shown::Kind::InputBox) {
        EXPECT_EQ(prompt.toStdString(), step.text.toStdString()) << "input box prompt";
        EXPECT_EQ(title.toStdString(), step.title.toStdString()) << "input box title";
    }
    // An unexpected or mismatched box answers with an empty string.
    return step.answerText;
}

void ScriptedDialogs::ShowOpen(CommonDialogState& dialog) {
    shown_.push_back(
        {Shown::Kind::ShowOpen, dialog.Filter, static_cast<int>(dialog.Flags), dialog.DialogTitle});
    Step step = next(Shown::Kind::ShowOpen, dialog.DialogTitle);
    // FileName is cleared first, so an action that does not set it amounts to a cancel.
    dialog.FileName.clear();
    if (step.dialogAction) {
        step.dialogAction(dialog);
    }
}

void ScriptedDialogs::ShowHelp(CommonDialogState& dialog) {
    // The help command is recorded in the style field.
    shown_.push_back({Shown::Kind::ShowHelp, dialog.HelpFile, dialog.HelpCommand, {}});
    Step step = next(Shown::Kind::ShowHelp, dialog.HelpFile);
    if (step.dialogAction) {
        step.dialogAction(dialog);
    }
}

void ScriptedDialogs::ShowModal(FormState& form) {
    shown_.push_back({Shown::Kind::Modal, form.name(), 0, form.caption()});
    Step step = next(Shown::Kind::Modal, form.name());
    if (step.kind == Shown::Kind::Modal) {
        EXPECT_EQ(form.name().toStdString(), step.text.toStdString()) << "modal form";
    }
    // The form is loaded and shown before the action; if the action leaves it loaded, it is
    // unloaded afterwards, as if closed by its window frame.
    form.load();
    form.setVisible(true);
    if (step.formAction) {
        step.formAction(form);
    }
    if (form.isLoaded()) {
        form.unload();
    }
}

void ScriptedDialogs::PopupMenu(MenuItemState& menu, int style) {
    shown_.push_back({Shown::Kind::Popup, menu.name(), style, {}});
    Step step = next(Shown::Kind::Popup, menu.name());
    if (step.kind == Shown::Kind::Popup) {
        EXPECT_EQ(menu.name().toStdString(), step.text.toStdString()) << "pop-up menu";
    }
    if (step.menuAction) {
        step.menuAction(menu);
    }
}

void ScriptedDialogs::EnterWhatsThisMode() {
    shown_.push_back({Shown::Kind::WhatsThis, {}, 0, {}});
    // The fixed text only names the call in failure messages.
    next(Shown::Kind::WhatsThis, QStringLiteral("What's This?"));
}

}  // namespace pemlyn::test

namespace pemlyn::test {

namespace {

// The progress window of a test: reports are recorded, and it cancels where the script says.
class ScriptedProgress : public Progress {
  public:
    ScriptedProgress(std::vector<std::pair<long, long>>& reports, long cancelAt)
        : reports_(reports), cancelAt_(cancelAt) {}
    bool Report(long done, long total) override {
        EXPECT_GE(done, 0);
        EXPECT_LE(done, total) << "progress beyond its total";
        // lastDone_ starts at 0, so the first report is checked against 0.
        EXPECT_GE(done, lastDone_) << "progress went backwards";
        lastDone_ = done;
        reports_.emplace_back(done, total);
        // Once cancelled, it stays cancelled. With cancelAt 3, reports 0, 1 and 2 return true, and
        // 3 and every later report return false; a negative cancelAt never cancels.
        cancelled_ = cancelled_ || (cancelAt_ >= 0 && done >= cancelAt_);
        return !cancelled_;
    }

  private:
    std::vector<std::pair<long, long>>& reports_;
    long cancelAt_;
    long lastDone_ = 0;
    bool cancelled_ = false;
};

}  // namespace

std::unique_ptr<Progress> ScriptedDialogs::ShowProgress(const QString& text, const QString& title) {
    shown_.push_back({Shown::Kind::Progress, text, 0, title});
    Step step = next(Shown::Kind::Progress, text);
    if (step.kind == Shown::Kind::Progress) {
        EXPECT_EQ(title.toStdString(), step.title.toStdString()) << "progress window title";
    }
    // A mismatched step passes -1, so that progress window never cancels.
    return std::make_unique<ScriptedProgress>(reports_,
                                              step.kind == Shown::Kind::Progress ? step.answer : -1);
}

int ScriptedDialogs::ChooseItem(const QString& prompt, const QString& title, const QStringList& items) {
    shown_.push_back({Shown::Kind::Choice, prompt, 0, title});
    Step step = next(Shown::Kind::Choice, prompt);
    // On a mismatch it returns -1 without checks. The items are compared joined by '|', so their
    // order matters.
    if (step.kind != Shown::Kind::Choice) {
        return -1;
    }
    EXPECT_EQ(title.toStdString(), step.title.toStdString()) << "choice title";
    EXPECT_EQ(items.join(u'|').toStdString(), step.items.join(u'|').toStdString()) << "items to choose from";
    return step.answer;
}

}  // namespace pemlyn::test
