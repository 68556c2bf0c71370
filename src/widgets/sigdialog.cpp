#include "widgets/sigdialog.h"

#include "widgets/binders.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace pemlyn {

SigDialog::SigDialog(FrmSig& form, QWidget* parent)
    : FormDialog(form, 7215, 2850,
                 Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint,
                 parent) {
    auto* instructions = place<QLabel>(this, QStringLiteral("lblInstructions"), 180, 120, 5895, 675);
    QPalette palette = instructions->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 64, 64));
    instructions->setPalette(palette);
    instructions->setAutoFillBackground(false);
    instructions->setWordWrap(true);
    instructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bindLabel(instructions, form.lblInstructions);

    auto* box = place<QPlainTextEdit>(this, QStringLiteral("txtBox"), 60, 1020, 7095, 1755);
    styleTextBox(box, QColor(224, 224, 224), QColor(0, 0, 255), ScrollBars::Both, false);
    bindTextBox(box, form.txtBox);

    const double tops[2] = {60, 540};
    for (int index = 0; index < 2; ++index) {
        auto* button =
            place<QPushButton>(this, QStringLiteral("cmdSig%1").arg(index), 6360, tops[index], 795, 375);
        bindButton(button, form.cmdSig[index]);
    }
    box->setFocus();
}

}  // namespace pemlyn
