/*
 * Builds the warning window: a word-wrapped warning label, two buttons and a check box, each
 * placed and bound to the member of the form with the same name. The form handles their presses.
 */
#include "widgets/warndialog.h"

#include "widgets/binders.h"
#include "widgets/pictures.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace pemlyn {

WarnDialog::WarnDialog(FrmWarn& form, QWidget* parent)
    : FormDialog(form, design::frmWarn, ControlBox::Shown, parent) {
    setWindowIcon(QIcon(pictures::kStopSign));

    auto* warning = place<QLabel>(this, QStringLiteral("lblWarning"), 60, 60, 4155, 975);
    warning->setAutoFillBackground(false);
    warning->setWordWrap(true);
    warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bindLabel(warning, form.lblWarning);

    const double tops[2] = {120, 660};
    QPushButton* buttons[2] = {};
    // The buttons are named cmdWarning0 and cmdWarning1, matching their indexes in
    // form.cmdWarning. Auto-default is off, so focus alone never makes either one the default.
    for (int index = 0; index < 2; ++index) {
        buttons[index] =
            place<QPushButton>(this, QStringLiteral("cmdWarning%1").arg(index), 4380, tops[index], 795, 375);
        buttons[index]->setAutoDefault(false);
        bindButton(buttons[index], form.cmdWarning[index]);
    }
    // Enter presses "Okay".
    buttons[0]->setDefault(true);

    auto* check = place<QCheckBox>(this, QStringLiteral("chkWarn"), 60, 1260, 3855, 255);
    bindCheckBox(check, form.chkWarn);
    // The first button also takes the focus, so Space presses it as well.
    buttons[0]->setFocus();
}

}  // namespace pemlyn
