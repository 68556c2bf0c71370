#pragma once
// The status, About and thanks windows, each bound to its form; their logic lives with the forms.
#include "forms/dialogforms.h"
#include "widgets/formdialog.h"

namespace pemlyn {

class StatusDialog : public FormDialog {
    Q_OBJECT
  public:
    StatusDialog(FrmStatus& form, QWidget* parent = nullptr);
};

class AboutDialog : public FormDialog {
    Q_OBJECT
  public:
    AboutDialog(FrmAbout& form, QWidget* parent = nullptr);
};

class SurpriseDialog : public FormDialog {
    Q_OBJECT
  public:
    SurpriseDialog(FrmSurprise& form, QWidget* parent = nullptr);
};

}  // namespace pemlyn
