#pragma once
// The base of the small windows: a fixed-size dialog bound to its form (caption, place, visibility,
// and the closing rule of bindForm). Controls are placed in twips.
#include "forms/controls.h"
#include "forms/design.h"
#include "widgets/twips.h"

#include <QDialog>

namespace pemlyn {

class FormDialog : public QDialog {
    Q_OBJECT
  public:
    // With ControlBox::None the window has no system menu and no close button in its title bar.
    enum class ControlBox { Shown, None };

    // `clientArea` is the area inside the border and below the title bar that holds the controls.
    FormDialog(FormState& form, design::Size clientArea, ControlBox controlBox, QWidget* parent);

  protected:
    // A child of `parent` at a place and size given in twips, named after its control.
    template <class W>
    W* place(QWidget* parent, const QString& name, double left, double top, double width, double height) {
        auto* widget = new W(parent);
        widget->setObjectName(name);
        widget->setGeometry(twipsRect(left, top, width, height, this));
        return widget;
    }
};

}  // namespace pemlyn
