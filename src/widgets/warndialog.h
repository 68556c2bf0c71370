#pragma once
// The close warning bound to its form: the warning text, "Okay" (the default button), "Cancel" and
// the check box that switches the warning off for the next close.
#include "forms/dialogforms.h"
#include "widgets/formdialog.h"

namespace pemlyn {

class WarnDialog : public FormDialog {
    Q_OBJECT
  public:
    WarnDialog(FrmWarn& form, QWidget* parent = nullptr);
};

}  // namespace pemlyn
