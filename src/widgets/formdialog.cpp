#include "widgets/formdialog.h"

#include "widgets/binders.h"
#include "widgets/classicfont.h"
#include "widgets/pictures.h"

namespace pemlyn {

namespace {
Qt::WindowFlags dialogFlags(FormDialog::ControlBox controlBox) {
    // Fixed border and a title bar, never a minimise, maximise or help button.
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (controlBox == FormDialog::ControlBox::Shown) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    return flags;
}
}  // namespace

FormDialog::FormDialog(FormState& form, design::Size clientArea, ControlBox controlBox, QWidget* parent)
    : QDialog(parent, dialogFlags(controlBox)) {
    initPemlynResources();
    setObjectName(form.name());
    setFont(classicUiFont());
    setWindowIcon(pemlynIcon());
    setFixedSize(twipsRect(0, 0, clientArea.width, clientArea.height, this).size());
    setWindowTitle(form.caption());
    bindForm(this, form);
    // A form loaded before its window was made has already been placed.
    if (form.isLoaded()) {
        move(twipsToPixelsX(form.left(), this), twipsToPixelsY(form.top(), this));
    }
}

}  // namespace pemlyn
