#pragma once
// The Qt windows of the small forms: status, About, thanks, and the signature extraction dialog.
// Each binds to its form; the logic lives with the forms.
#include "forms/dialogforms.h"

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

class QPlainTextEdit;

namespace pemlyn {

// Registers the four windows with the modal window registry.
void registerDialogWindows();

// A fixed-size modal window bound to a form: caption, place, visibility; closing it by its frame
// or with Esc unloads the form, and unloading the form closes it. Controls are placed in twips.
class FormDialog : public QDialog {
    Q_OBJECT
  public:
    FormDialog(FormState& form, double clientWidthTwips, double clientHeightTwips, Qt::WindowFlags flags,
               QWidget* parent);
    FormState* form() const { return form_; }

  protected:
    void reject() override;
    // A child of `parent` at a place and size given in twips, named after its control.
    template <class W>
    W* place(QWidget* parent, const QString& name, double left, double top, double width, double height) {
        auto* widget = new W(parent);
        widget->setObjectName(name);
        widget->setGeometry(twips(left, top, width, height));
        return widget;
    }
    QRect twips(double left, double top, double width, double height) const;

  private:
    QPointer<FormState> form_;
};

// A multi-line text box in the classic look: sunken border, the given colours, scroll bars as the
// control's properties say.
enum class ScrollBars { None, Vertical, Both };
void styleTextBox(QPlainTextEdit* edit, const QColor& background, const QColor& text, ScrollBars bars,
                  bool centred);

// A picture control: reports clicks and double-clicks.
class PictureBox : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
  signals:
    void clicked();
    void doubleClicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

// A button too narrow for its caption on one line: the letters stand one above the other.
class VerticalCaptionButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The window system's classic "icon" pointer: a small square within a square.
QCursor iconPointer();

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
