#pragma once
// Widgets in the classic look the windows were designed with: a frame with its caption in its top
// line, text boxes with their designed colours and scroll bars, a clickable picture, a button whose
// caption stands upright, and the classic "icon" pointer.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

class QPlainTextEdit;

namespace pemlyn {

// An etched line with the caption standing in its top edge. The frame of every window: its
// controls keep their designed places, which lie inside the line.
class ClassicFrame : public QGroupBox {
    Q_OBJECT
  public:
    using QGroupBox::QGroupBox;

    // The etched line's outer edge, and the area inside it that is free of the line.
    QRect lineRect() const;
    QRect insideLine() const;
    // Where the caption stands in the top line.
    QRect captionRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Background and text colour of a control.
void setColours(QWidget* widget, const QColor& background, const QColor& text);
// The toolkit's own colours for a part of a coloured control (its scroll bars), whatever the
// control's palette says.
void keepToolkitColours(QWidget* widget);

// A multi-line text box: sunken border, the given colours, scroll bars as the control's
// properties say (a horizontal scroll bar means the lines are not wrapped). The colours are the
// text area's only: the scroll bars keep the toolkit's.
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

}  // namespace pemlyn
