#include "platform/consoledialogs.h"

#include "forms/controls.h"

#include <QRegularExpression>

#include <cstdio>

namespace pemlyn {

namespace {

const QString kNeedsDesktop = QStringLiteral("needs a desktop session");

void writeToStandardError(const QString& line) {
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

ConsoleDialogs::ConsoleDialogs(Writer writer)
    : write_(writer ? std::move(writer) : Writer(writeToStandardError)) {}

QString ConsoleDialogs::Line(const QString& title, const QString& text) {
    // Line breaks (and the blanks around them) become one blank, so the box is one line.
    static const QRegularExpression breaks(QStringLiteral("[ \\t]*[\\r\\n]+[ \\t]*"));
    QString flat = text;
    flat.replace(breaks, QStringLiteral(" "));
    return QStringLiteral("Pemlyn: ") + (title.isEmpty() ? QStringLiteral("Pemlyn") : title) +
           QStringLiteral(": ") + flat.trimmed();
}

int ConsoleDialogs::MsgBox(const QString& text, int style, const QString& title) {
    write_(Line(title, text));
    return mb::DefaultAnswer(style);
}

QString ConsoleDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    write_(Line(title, prompt));
    return defaultText;
}

void ConsoleDialogs::ShowOpen(CommonDialogState& dialog) {
    write_(Line(dialog.DialogTitle, kNeedsDesktop));
    dialog.FileName.clear();
}

void ConsoleDialogs::ShowHelp(CommonDialogState&) {
    write_(Line(QStringLiteral("Help"), kNeedsDesktop));
}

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

}  // namespace pemlyn
