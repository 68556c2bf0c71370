/*
 * Gives the program's windows their classic look by painting and setting up standard Qt widgets.
 * ClassicFrame draws its own etched two-tone rectangle and blanks a strip of the top line to hold
 * the title. setColours, keepToolkitColours and styleTextBox work on palettes so that a text area
 * takes the designed colours while its scroll bars keep the application's. PictureBox turns a left
 * press and release inside it into clicked, and a left double-click into doubleClicked.
 * VerticalCaptionButton splits its caption with captionLetters in both sizeHint and paintEvent, so
 * the measured size and the drawn letters always agree.
 */
#include "widgets/classicwidgets.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

namespace pemlyn {

namespace {

// The letters of a caption with access keys; `mnemonic` is the index of the underlined one.
QStringList captionLetters(const QString& caption, int* mnemonic) {
    // Example: "Sa&ve" gives the letters S, a, v, e with mnemonic 2; "R&&D" gives R, &, D with no
    // mnemonic.
    QStringList letters;
    *mnemonic = -1;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A '&' at the very end has nothing after it, so it stays as a letter of its own.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
            // "&&" yields a literal ampersand that is not underlined, and only the first marked
            // letter becomes the mnemonic.
            if (caption[i] != QLatin1Char('&') && *mnemonic < 0) {
                *mnemonic = static_cast<int>(letters.size());
            }
        }
        letters << QString(caption[i]);
    }
    return letters;
}

}  // namespace

QRect ClassicFrame::lineRect() const {
    // The line's top sits half a font height down, so it runs through the middle of the caption;
    // with a font height of 14 the line starts at y = 7.
    const int top = fontMetrics().height() / 2;
    return QRect(0, top, width(), height() - top);
}

QRect ClassicFrame::insideLine() const {
    // Two pixels of line on every side: the shadow and the highlight beside it.
    return lineRect().adjusted(2, 2, -2, -2);
}

QRect ClassicFrame::captionRect() const {
    // With no title the rectangle is empty, and paintEvent then leaves the line unbroken.
    if (title().isEmpty()) {
        return {};
    }
    const QFontMetrics metrics = fontMetrics();
    // The strip starts 6 pixels in and is 4 pixels wider than the text, so the centred text has 2
    // pixels of cleared line on each side.
    return QRect(6, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
}

void ClassicFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The classic etch: a shadow line with a highlight line below and to the right of it.
    // drawRect strokes one pixel past the size; the highlight takes the last row and column.
    const QRect r = lineRect().adjusted(0, 0, -2, -2);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(r);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(r.translated(1, 1));
    const QRect caption = captionRect();
    if (!caption.isEmpty()) {
        // Filling with the Window colour erases the two etched lines behind the text.
        painter.fillRect(caption, palette().color(QPalette::Window));
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(caption, Qt::AlignCenter, title());
    }
}

void setColours(QWidget* widget, const QColor& background, const QColor& text) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

void keepToolkitColours(QWidget* widget) {
    // Starts from the application palette for this widget's class instead of the widget's
    // inherited palette.
    QPalette palette = QApplication::palette(widget);
    // Every role set on the widget itself, so that none is inherited from the coloured parent.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            // NoRole falls inside the loop's range but names no colour, so it is skipped.
            if (role == QPalette::NoRole) {
                continue;
            }
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            // Setting each brush to its own value marks the role as set on this palette. Without
            // that, setPalette would leave the role open to inheritance from the coloured parent.
            palette.setBrush(g, r, palette.brush(g, r));
        }
    }
    widget->setPalette(palette);
}

void styleTextBox(QPlainTextEdit* edit, const QColor& background, const QColor& text, ScrollBars bars,
                  bool centred) {
    // The control is coloured first. The scroll bars are its children, and the next two calls pin
    // them to the application palette so they do not inherit the new colours.
    setColours(edit, background, text);
    keepToolkitColours(edit->verticalScrollBar());
    keepToolkitColours(edit->horizontalScrollBar());
    edit->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    edit->document()->setDocumentMargin(2);
    // The vertical bar is shown for both Vertical and Both. Only Both adds the horizontal bar, and
    // it also turns wrapping off, because unwrapped lines are the only ones that need horizontal
    // scrolling.
    edit->setVerticalScrollBarPolicy(bars == ScrollBars::None ? Qt::ScrollBarAlwaysOff
                                                              : Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(bars == ScrollBars::Both ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode(bars == ScrollBars::Both ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    if (centred) {
        // The default text option applies the alignment to every paragraph of the document.
        QTextOption option = edit->document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        edit->document()->setDefaultTextOption(option);
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Only a left press arms the click; other buttons leave pressed_ as it was.
        pressed_ = true;
    }
    QLabel::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs an armed press, a left release, and the pointer still inside the label, so
    // dragging off before releasing cancels it.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) {
        emit clicked();
    }
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // A left double-click is handled here without passing it on to QLabel.
    if (event->button() == Qt::LeftButton) {
        // The press that ends a double-click is not a click of its own.
        pressed_ = false;
        emit doubleClicked();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

QSize VerticalCaptionButton::sizeHint() const {
    int mnemonic = 0;
    const QStringList letters = captionLetters(text(), &mnemonic);
    const QFontMetrics metrics(font());
    int width = 0;
    for (const QString& letter : letters) {
        width = std::max(width, metrics.horizontalAdvance(letter));
    }
    // The size is the widest letter plus 8 across and the letter count times the line height plus
    // 8 down. For example, 3 letters of height 15 with the widest 9 pixels gives 17 x 53.
    return QSize(width + 8, static_cast<int>(letters.size()) * metrics.height() + 8);
}

void VerticalCaptionButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The text is cleared so the style draws only the button's bevel; the letters are drawn one
    // per line below.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    int mnemonic = -1;
    const QStringList letters = captionLetters(text(), &mnemonic);
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();
    // Centres the column of letters. A height of 60 with 3 lines of 15 gives a first y of 7.
    int y = (height() - lineHeight * static_cast<int>(letters.size())) / 2;
    const bool pressed = isDown() || isChecked();
    // A pressed or checked button shifts its letters down by the style's own amount.
    const int shift = pressed ? style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this) : 0;
    for (int i = 0; i < letters.size(); ++i, y += lineHeight) {
        // A literal '&' is doubled again, because drawing with TextShowMnemonic would otherwise
        // take it as a marker.
        QString letter = letters[i] == QLatin1String("&") ? QStringLiteral("&&") : letters[i];
        if (i == mnemonic) {
            letter.prepend(QLatin1Char('&'));
        }
        const QRect line(0, y + shift, width(), lineHeight);
        painter.drawItemText(line, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), letter,
                             QPalette::ButtonText);
    }
}

QCursor iconPointer() {
    // A white 3-pixel outline is drawn first and the black 1-pixel square over it, so the black
    // shape keeps a white edge on any background. The hot spot at 16,16 is the pixmap's centre.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so that painting ends before the pixmap goes into the
        // cursor.
        QPainter painter(&pixmap);
        painter.setPen(QPen(Qt::white, 3));
        painter.drawRect(7, 7, 17, 17);
        painter.fillRect(13, 13, 6, 6, Qt::white);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(7, 7, 17, 17);
        painter.fillRect(14, 14, 4, 4, Qt::black);
    }
    return QCursor(pixmap, 16, 16);
}

}  // namespace pemlyn
