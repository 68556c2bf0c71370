/*
 * Builds the signature dialog's controls at fixed design positions and binds each one to its field
 * on FrmSig. There is a brown, word-wrapped instruction label, a light-grey text box with blue
 * text and both scroll bars, and two buttons stacked at the right.
 */
#include "widgets/sigdialog.h"

#include "widgets/binders.h"
#include "widgets/classicwidgets.h"
#include "widgets/designcolour.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace pemlyn {

SigDialog::SigDialog(FrmSig& form, QWidget* parent)
    : FormDialog(form, design::frmSig, ControlBox::Shown, parent) {
    auto* instructions = place<QLabel>(this, QStringLiteral("lblInstructions"), 180, 120, 5895, 675);
    QPalette palette = instructions->palette();
    palette.setColor(QPalette::WindowText, designColour(design::colour::Brown));
    instructions->setPalette(palette);
    instructions->setAutoFillBackground(false);
    instructions->setWordWrap(true);
    instructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bindLabel(instructions, form.lblInstructions);

    auto* box = place<QPlainTextEdit>(this, QStringLiteral("txtBox"), 60, 1020, 7095, 1755);
    styleTextBox(box, designColour(design::colour::LightGrey), designColour(design::colour::Blue),
                 ScrollBars::Both, false);
    bindTextBox(box, form.txtBox);

    // The two buttons share a left edge and are named cmdSig0 and cmdSig1 to match the form's
    // cmdSig array. Only the first is the default button, so Enter presses it.
    const double tops[2] = {60, 540};
    for (int index = 0; index < 2; ++index) {
        auto* button =
            place<QPushButton>(this, QStringLiteral("cmdSig%1").arg(index), 6360, tops[index], 795, 375);
        bindButton(button, form.cmdSig[index]);
        button->setDefault(index == 0);
    }
    // Focus starts in the text box, so the user can mark text at once.
    box->setFocus();
}

}  // namespace pemlyn
