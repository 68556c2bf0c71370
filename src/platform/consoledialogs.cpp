/*
 * Stands in for the dialogs when there is no display. Each box is flattened by Line into one line
 * and handed to a writer, which is standard error by default, and the call returns its default
 * answer at once. ShowProgress hands out a ConsoleProgress that says nothing until its delay has
 * passed. After that it either rewrites one line in place with carriage returns on a terminal, or
 * writes a fresh line through the writer at each tenth. The in-place mode is used only when this
 * object writes to standard error itself.
 */
#include "platform/consoledialogs.h"

#include "forms/controls.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdio>

#include <unistd.h>

namespace pemlyn {

namespace {

// The reason given for every box that only a desktop session could show.
const QString kNeedsDesktop = QStringLiteral("needs a desktop session");

void writeToStandardError(const QString& line) {
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) != 0;
}

// The leading carriage return moves the cursor back to the start of the line so the new text
// covers the old. Only the last write ends the line, so the finished line stays on screen.
void rewriteOnStandardError(const QString& text, bool last) {
    const QByteArray bytes = '\r' + text.toLocal8Bit() + (last ? "\n" : "");
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

class ConsoleProgress : public Progress {
  public:
    ConsoleProgress(QString line, ConsoleDialogs::Writer write, std::chrono::milliseconds delay,
                    bool terminal)
        : line_(std::move(line)), write_(std::move(write)), delay_(delay), terminal_(terminal) {
        clock_.start();
    }
    // On a terminal the line was left open without a newline. If the work ends short of 100%, the
    // line is finished with where it stopped, so later output does not land on it. Nothing is
    // written when no percent was ever shown.
    ~ConsoleProgress() override {
        if (terminal_ && shown_ >= 0 && shown_ < 100) {
            rewriteOnStandardError(line_ + QStringLiteral(" stopped at %1%").arg(shown_), true);
        }
    }

    bool Report(long done, long total) override {
        // A total of zero or less counts as done. The product is computed in long long and clamped
        // to 0..100, so a done value past the total gives 100. Example: 3 of 7 gives 300 / 7 = 42.
        const int percent = total > 0 ? static_cast<int>(qBound(0LL, 100LL * done / total, 100LL)) : 100;
        if (shown_ < 0 && clock_.elapsed() < delay_.count()) {
            return true;  // short work shows nothing
        }
        // Only a change of bucket is written: every whole percent on a terminal, every tenth
        // elsewhere. Example in a log: 42 was shown and 49 comes in; both are bucket 4, so nothing
        // is written. Then 50 gives bucket 5 and is written.
        const int step = terminal_ ? 1 : 10;
        if (shown_ >= 0 && percent / step == shown_ / step) {
            return true;
        }
        shown_ = percent;
        const QString text = line_ + QStringLiteral(" %1%").arg(percent);
        if (terminal_) {
            rewriteOnStandardError(text, percent == 100);
        } else {
            write_(text);
        }
        return true;
    }

  private:
    QString line_;
    ConsoleDialogs::Writer write_;
    std::chrono::milliseconds delay_;
    bool terminal_;
    QElapsedTimer clock_;
    // The last percent written, or -1 before the first line. Once it is set, the delay check is
    // skipped for good.
    int shown_ = -1;
};

}  // namespace

// Terminal mode needs the default writer, because only that writer puts text on standard error
// where the carriage-return rewriting works. ownWriter_ keeps that fact for ShowProgress.
ConsoleDialogs::ConsoleDialogs(Writer writer)
    : write_(writer ? std::move(writer) : Writer(writeToStandardError)),
      ownWriter_(!writer),
      progressOnTerminal_(!writer && standardErrorIsTerminal()) {}

QString ConsoleDialogs::Line(const QString& title, const QString& text) {
    // Line breaks (and the blanks around them) become one blank, so the box is one line.
    static const QRegularExpression breaks(QStringLiteral("[ \\t]*[\\r\\n]+[ \\t]*"));
    // Example: "Saved.\n  Next time" becomes "Saved. Next time", because the break and the blanks
    // around it turn into one blank. An empty title is shown as "Pemlyn".
    QString flat = text;
    flat.replace(breaks, QStringLiteral(" "));
    return QStringLiteral("Pemlyn: ") + (title.isEmpty() ? QStringLiteral("Pemlyn") : title) +
           QStringLiteral(": ") + flat.trimmed();
}

int ConsoleDialogs::MsgBox(const QString& text, int style, const QString& title) {
    write_(Line(title, text));
    // mb::DefaultAnswer gives the answer for this style; no input is ever read.
    return mb::DefaultAnswer(style);
}

QString ConsoleDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    write_(Line(title, prompt));
    return defaultText;
}

void ConsoleDialogs::ShowOpen(CommonDialogState& dialog) {
    write_(Line(dialog.DialogTitle, kNeedsDesktop));
    // An empty file name is how the caller sees that no file was chosen.
    dialog.FileName.clear();
}

void ConsoleDialogs::ShowHelp(CommonDialogState&) {
    write_(Line(QStringLiteral("Help"), kNeedsDesktop));
}

// Loading can leave the form unloaded, so it is checked first. A form with onUnattended supplies
// its own line and has no button pressed. Pressing the default button may itself unload the form,
// so unload runs only if the form is still loaded.
void ConsoleDialogs::ShowModal(FormState& form) {
    form.load();
    if (!form.isLoaded()) {
        return;
    }
    if (form.onUnattended) {
        write_(Line(form.caption(), form.onUnattended()));
    } else {
        write_(Line(form.caption(), form.promptText()));
        if (ClickableState* button = form.defaultButton()) {
            button->press();
        }
    }
    if (form.isLoaded()) {
        form.unload();
    }
}

void ConsoleDialogs::PopupMenu(MenuItemState&, int) {}

void ConsoleDialogs::EnterWhatsThisMode() {}

std::unique_ptr<Progress> ConsoleDialogs::ShowProgress(const QString& text, const QString& title) {
    // A quiet run still gets a working Progress. Its delay is the largest number of milliseconds
    // and its writer drops the text, so Report never gets past the delay check.
    if (!progressShown_) {
        return std::make_unique<ConsoleProgress>(
            QString(), [](const QString&) {}, std::chrono::milliseconds::max(), false);
    }
    // A caller's own writer never gets the in-place mode, even if setProgressOnTerminal(true) was
    // called; it gets a line at every tenth.
    return std::make_unique<ConsoleProgress>(Line(title, text), write_, progressDelay_,
                                             progressOnTerminal_ && ownWriter_);
}

int ConsoleDialogs::ChooseItem(const QString& prompt, const QString& title, const QStringList&) {
    write_(Line(title, prompt + QStringLiteral(" (") + kNeedsDesktop + QStringLiteral(")")));
    // -1 is the cancelled choice.
    return -1;
}

}  // namespace pemlyn
