#include "widgets/statuswindows.h"

#include "widgets/binders.h"
#include "widgets/modalregistry.h"
#include "widgets/pictures.h"
#include "widgets/sigdialog.h"

#include <QBitmap>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>
#include <QTextOption>

namespace pemlyn {

namespace {

const QColor kLightGrey(224, 224, 224);
const QColor kBlue(0, 0, 255);
const QColor kLightYellow(255, 255, 192);
const QColor kBlack(0, 0, 0);

// Fixed border, title bar; the caller adds the close button where the window has one.
constexpr Qt::WindowFlags kFixedDialog =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;

QFont boldClassicFont(double pointSize) {
    QFont font = classicUiFont();
    // The classic face at its design size; a substitute keeps the ratio the dialog font got.
    font.setPointSizeF(classicUiFont().pointSizeF() * pointSize / 8.25);
    font.setBold(true);
    return font;
}

// A frame in the classic look: an etched line with the caption standing in its top edge.
class ClassicFrame : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const QRect line = rect().adjusted(0, metrics.height() / 2, -2, -2);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(line);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(line.translated(1, 1));
        if (!title().isEmpty()) {
            const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
            painter.fillRect(caption, palette().color(QPalette::Window));
            painter.setPen(
                palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
            painter.drawText(caption, Qt::AlignCenter, title());
        }
    }
};

void setColours(QWidget* widget, const QColor& background, const QColor& text) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

// The letters of a caption with access keys; `mnemonic` is the index of the underlined one.
QStringList captionLetters(const QString& caption, int* mnemonic) {
    QStringList letters;
    *mnemonic = -1;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != QLatin1Char('&') && *mnemonic < 0) {
                *mnemonic = static_cast<int>(letters.size());
            }
        }
        letters << QString(caption[i]);
    }
    return letters;
}

}  // namespace

// ---- FormDialog ---------------------------------------------------------------------------------

FormDialog::FormDialog(FormState& form, double clientWidthTwips, double clientHeightTwips,
                       Qt::WindowFlags flags, QWidget* parent)
    : QDialog(parent, flags), form_(&form) {
    initPemlynResources();
    setObjectName(form.name());
    setFont(classicUiFont());
    setWindowIcon(pemlynIcon());
    setFixedSize(twips(0, 0, clientWidthTwips, clientHeightTwips).size());
    setWindowTitle(form.caption());
    bindForm(this, form);
    // A form loaded before its window was made has already been placed.
    if (form.isLoaded()) {
        move(twipsToPixelsX(form.left(), this), twipsToPixelsY(form.top(), this));
    }
}

void FormDialog::reject() {
    // Esc and the frame's close button unload the form, which closes the window.
    if (form_ && form_->isLoaded()) {
        form_->unload();
        return;
    }
    QDialog::reject();
}

QRect FormDialog::twips(double left, double top, double width, double height) const {
    return twipsRect(left, top, width, height, this);
}

// ---- controls -----------------------------------------------------------------------------------

void styleTextBox(QPlainTextEdit* edit, const QColor& background, const QColor& text, ScrollBars bars,
                  bool centred) {
    setColours(edit, background, text);
    edit->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    edit->document()->setDocumentMargin(2);
    edit->setVerticalScrollBarPolicy(bars == ScrollBars::None ? Qt::ScrollBarAlwaysOff
                                                              : Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(bars == ScrollBars::Both ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
    // A horizontal scroll bar means the lines are not wrapped.
    edit->setLineWrapMode(bars == ScrollBars::Both ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    if (centred) {
        QTextOption option = edit->document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        edit->document()->setDefaultTextOption(option);
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
    QLabel::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) {
        emit clicked();
    }
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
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
    return QSize(width + 8, static_cast<int>(letters.size()) * metrics.height() + 8);
}

void VerticalCaptionButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    int mnemonic = -1;
    const QStringList letters = captionLetters(text(), &mnemonic);
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();
    int y = (height() - lineHeight * static_cast<int>(letters.size())) / 2;
    const bool pressed = isDown() || isChecked();
    const int shift = pressed ? style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this) : 0;
    for (int i = 0; i < letters.size(); ++i, y += lineHeight) {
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
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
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

// ---- frmStatus ----------------------------------------------------------------------------------

StatusDialog::StatusDialog(FrmStatus& form, QWidget* parent)
    : FormDialog(form, 6165, 3435, kFixedDialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                 parent) {
    auto* frame1 = place<ClassicFrame>(this, QStringLiteral("Frame1"), 120, 60, 5895, 1575);
    bindFrame(frame1, form.Frame1);
    auto* sig = place<QPlainTextEdit>(frame1, QStringLiteral("txtStatusSig"), 120, 240, 5595, 1215);
    styleTextBox(sig, kLightGrey, kBlue, ScrollBars::Both, false);
    bindTextBox(sig, form.txtStatusSig);

    auto* frame2 = place<ClassicFrame>(this, QStringLiteral("Frame2"), 120, 1680, 5355, 1695);
    bindFrame(frame2, form.Frame2);
    auto* label = place<QLabel>(frame2, QStringLiteral("lblStatus"), 120, 240, 5055, 1335);
    setColours(label, kLightGrey, kBlue);
    label->setAutoFillBackground(true);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setMargin(1);
    bindLabel(label, form.lblStatus);

    auto* done = place<VerticalCaptionButton>(this, QStringLiteral("cmdDone"), 5640, 1800, 315, 1515);
    done->setDefault(true);
    bindButton(done, form.cmdDone);
    done->setFocus();
}

// ---- frmAbout -----------------------------------------------------------------------------------

AboutDialog::AboutDialog(FrmAbout& form, QWidget* parent)
    : FormDialog(form, 4410, 3675, kFixedDialog, parent) {
    auto* about = place<QPlainTextEdit>(this, QStringLiteral("txtAbout"), 135, 45, 4095, 2685);
    styleTextBox(about, kLightGrey, kBlue, ScrollBars::None, true);
    bindTextBox(about, form.txtAbout);

    auto* copyright = place<QPlainTextEdit>(this, QStringLiteral("txtCopyRight"), 900, 2835, 2175, 735);
    styleTextBox(copyright, kLightYellow, kBlack, ScrollBars::None, true);
    copyright->setFont(boldClassicFont(8.25));
    copyright->document()->setDocumentMargin(1);
    bindTextBox(copyright, form.txtCopyRight);

    auto* bye = place<QPushButton>(this, QStringLiteral("cmdBye"), 3240, 3015, 855, 435);
    bye->setFont(boldClassicFont(9.75));
    bindButton(bye, form.cmdBye);

    auto* clock = place<PictureBox>(this, QStringLiteral("imgClock"), 225, 2970, 480, 480);
    clock->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    clock->setPixmap(svgPixmap(pictures::kProgramIcon, QSize(32, 32)));
    connect(clock, &PictureBox::doubleClicked, &form.imgClock, [&form] { form.imgClock.press(); });

    bye->setFocus();
}

// ---- frmSurprise --------------------------------------------------------------------------------

SurpriseDialog::SurpriseDialog(FrmSurprise& form, QWidget* parent)
    : FormDialog(form, 7260, 2370, kFixedDialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                 parent) {
    auto* picture = place<PictureBox>(this, QStringLiteral("Image1"), 120, 120, 3375, 2130);
    picture->setFrameStyle(QFrame::Box | QFrame::Plain);
    picture->setLineWidth(1);
    picture->setCursor(iconPointer());
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(svgPixmap(pictures::kThanks, picture->contentsRect().size()));
    connect(picture, &PictureBox::clicked, &form.Image1, [&form] { form.Image1.press(); });

    auto* me = place<QPlainTextEdit>(this, QStringLiteral("txtMe"), 3660, 120, 3465, 2115);
    styleTextBox(me, kLightYellow, kBlue, ScrollBars::Vertical, false);
    bindTextBox(me, form.txtMe);
}

// ---- registry -----------------------------------------------------------------------------------

void registerDialogWindows() {
    registerModalWindow(QStringLiteral("frmStatus"), [](FormState& form, QWidget* parent) -> QDialog* {
        auto* status = qobject_cast<FrmStatus*>(&form);
        return status ? new StatusDialog(*status, parent) : nullptr;
    });
    registerModalWindow(QStringLiteral("frmAbout"), [](FormState& form, QWidget* parent) -> QDialog* {
        auto* about = qobject_cast<FrmAbout*>(&form);
        return about ? new AboutDialog(*about, parent) : nullptr;
    });
    registerModalWindow(QStringLiteral("frmSurprise"), [](FormState& form, QWidget* parent) -> QDialog* {
        auto* surprise = qobject_cast<FrmSurprise*>(&form);
        return surprise ? new SurpriseDialog(*surprise, parent) : nullptr;
    });
    registerModalWindow(QStringLiteral("frmSig"), [](FormState& form, QWidget* parent) -> QDialog* {
        auto* sig = qobject_cast<FrmSig*>(&form);
        return sig ? new SigDialog(*sig, parent) : nullptr;
    });
}

}  // namespace pemlyn
