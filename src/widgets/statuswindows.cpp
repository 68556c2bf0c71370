/*
 * Builds the status, About and thanks windows. Each constructor places its controls on the dialog
 * at design coordinates, styles them with the design colours and classic fonts, and binds each one
 * to the member of its form that has the same name. The form then supplies their contents and
 * handles their presses. The two pictures have no binder, so their clicks are relayed to the form
 * by hand.
 */
#include "widgets/statuswindows.h"

#include "widgets/binders.h"
#include "widgets/classicfont.h"
#include "widgets/classicwidgets.h"
#include "widgets/designcolour.h"
#include "widgets/pictures.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace pemlyn {

namespace colour = design::colour;

StatusDialog::StatusDialog(FrmStatus& form, QWidget* parent)
    : FormDialog(form, design::frmStatus, ControlBox::Shown, parent) {
    const QColor background = designColour(colour::LightGrey);
    const QColor text = designColour(colour::Blue);

    auto* frame1 = place<ClassicFrame>(this, QStringLiteral("Frame1"), 120, 60, 5895, 1575);
    bindFrame(frame1, form.Frame1);
    auto* sig = place<QPlainTextEdit>(frame1, QStringLiteral("txtStatusSig"), 120, 240, 5595, 1215);
    styleTextBox(sig, background, text, ScrollBars::Both, false);
    bindTextBox(sig, form.txtStatusSig);

    auto* frame2 = place<ClassicFrame>(this, QStringLiteral("Frame2"), 120, 1680, 5355, 1695);
    bindFrame(frame2, form.Frame2);
    auto* label = place<QLabel>(frame2, QStringLiteral("lblStatus"), 120, 240, 5055, 1335);
    setColours(label, background, text);
    label->setAutoFillBackground(true);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setMargin(1);
    bindLabel(label, form.lblStatus);

    auto* done = place<VerticalCaptionButton>(this, QStringLiteral("cmdDone"), 5640, 1800, 315, 1515);
    done->setDefault(true);
    bindButton(done, form.cmdDone);
    // Done is the default button and takes the focus after every control is placed, so Enter
    // presses it as soon as the window opens.
    done->setFocus();
}

AboutDialog::AboutDialog(FrmAbout& form, QWidget* parent)
    : FormDialog(form, design::frmAbout, ControlBox::None, parent) {
    auto* about = place<QPlainTextEdit>(this, QStringLiteral("txtAbout"), 135, 45, 4095, 2685);
    styleTextBox(about, designColour(colour::LightGrey), designColour(colour::Blue), ScrollBars::None, true);
    bindTextBox(about, form.txtAbout);

    auto* copyright = place<QPlainTextEdit>(this, QStringLiteral("txtCopyRight"), 900, 2835, 2175, 735);
    styleTextBox(copyright, designColour(colour::LightYellow), designColour(colour::Black), ScrollBars::None,
                 true);
    copyright->setFont(boldClassicFont(8.25));
    copyright->document()->setDocumentMargin(1);
    bindTextBox(copyright, form.txtCopyRight);

    auto* bye = place<QPushButton>(this, QStringLiteral("cmdBye"), 3240, 3015, 855, 435);
    bye->setFont(boldClassicFont(9.75));
    bindButton(bye, form.cmdBye);

    auto* clock = place<PictureBox>(this, QStringLiteral("imgClock"), 225, 2970, 480, 480);
    clock->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    clock->setPixmap(svgPixmap(pictures::kProgramIcon, QSize(32, 32)));
    // PictureBox has no binder, so a double-click is passed to the form's imgClock as a press;
    // with imgClock as the context object, the connection ends when imgClock is destroyed.
    connect(clock, &PictureBox::doubleClicked, &form.imgClock, [&form] { form.imgClock.press(); });

    bye->setFocus();
}

SurpriseDialog::SurpriseDialog(FrmSurprise& form, QWidget* parent)
    : FormDialog(form, design::frmSurprise, ControlBox::Shown, parent) {
    auto* picture = place<PictureBox>(this, QStringLiteral("Image1"), 120, 120, 3375, 2130);
    picture->setFrameStyle(QFrame::Box | QFrame::Plain);
    picture->setLineWidth(1);
    picture->setCursor(iconPointer());
    picture->setAlignment(Qt::AlignCenter);
    // The picture is rendered at the size of the contents rectangle, and the one-pixel box frame
    // set above shrinks that rectangle, so this line must come after the frame is set.
    picture->setPixmap(svgPixmap(pictures::kThanks, picture->contentsRect().size()));
    // A single click on the picture counts as a press of the form's Image1, which is relayed the
    // same way as the About window's clock.
    connect(picture, &PictureBox::clicked, &form.Image1, [&form] { form.Image1.press(); });

    auto* me = place<QPlainTextEdit>(this, QStringLiteral("txtMe"), 3660, 120, 3465, 2115);
    styleTextBox(me, designColour(colour::LightYellow), designColour(colour::Blue), ScrollBars::Vertical,
                 false);
    bindTextBox(me, form.txtMe);
}

}  // namespace pemlyn
