#pragma once
// The signature extraction dialog bound to its form: the user marks the body in the file's text;
// the marked part reaches the form's txtBox selection.
#include "forms/dialogforms.h"
#include "widgets/formdialog.h"

namespace pemlyn {

class SigDialog : public FormDialog {
    Q_OBJECT
  public:
    SigDialog(FrmSig& form, QWidget* parent = nullptr);
};

}  // namespace pemlyn
