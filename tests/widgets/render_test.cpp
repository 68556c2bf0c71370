// Renders the small windows, the pictures and the help window to PNG files in the build folder
// (build/render/) so that they can be looked at, and checks what a user would see: every caption
// fits its control, and the controls lie inside their window and frames without overlapping.
#include "app/wiring.h"
#include "dialog_test_support.h"
#include "layout_check.h"
#include "signature/frmsig.h"
#include "ui/statuslogic.h"
#include "widgets/classicwidgets.h"
#include "widgets/helpwindow.h"
#include "widgets/pictures.h"
#include "widgets/sigdialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace pemlyn {
namespace {

using test::expectTidyLayout;
using test::guiApp;
using test::render;
using test::withoutAccessKeys;

// Every caption, title and locked text of the window is shown whole.
void expectCaptionsFit(QWidget* window) {
    for (auto* button : window->findChildren<QAbstractButton*>()) {
        const QSize hint = button->sizeHint();
        const QFontMetrics metrics(button->font());
        if (qobject_cast<VerticalCaptionButton*>(button)) {
            EXPECT_LE(hint.width(), button->width()) << button->objectName().toStdString();
            EXPECT_LE(hint.height(), button->height()) << button->objectName().toStdString();
            continue;
        }
        // The caption and a little air on either side; the style's own padding may be cut.
        const int textWidth = metrics.horizontalAdvance(withoutAccessKeys(button->text()));
        EXPECT_LE(textWidth + 8, button->width()) << button->objectName().toStdString();
        EXPECT_LE(metrics.height() + 4, button->height()) << button->objectName().toStdString();
    }
    for (auto* frame : window->findChildren<QGroupBox*>()) {
        const int titleWidth = QFontMetrics(frame->font()).horizontalAdvance(frame->title());
        EXPECT_LE(titleWidth + 16, frame->width()) << frame->objectName().toStdString();
    }
    for (auto* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) {
            continue;
        }
        const int needed =
            label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_LE(needed, label->height()) << label->objectName().toStdString();
        if (!label->wordWrap()) {
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
        }
    }
    for (auto* box : window->findChildren<QPlainTextEdit*>()) {
        // Boxes without a vertical scroll bar must show all their text.
        if (box->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
            continue;
        }
        EXPECT_EQ(box->verticalScrollBar()->maximum(), 0)
            << box->objectName().toStdString() << " cannot show all of its " << box->blockCount() << " lines";
        if (box->lineWrapMode() == QPlainTextEdit::NoWrap) {
            EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << box->objectName().toStdString();
        }
    }
}

// A locked box shows no caret, and a box's colours stay off its scroll bars.
void expectBoxesLookRight(QWidget* window) {
    for (auto* box : window->findChildren<QPlainTextEdit*>()) {
        const std::string name = box->objectName().toStdString();
        if (box->isReadOnly()) {
            EXPECT_EQ(box->cursorWidth(), 0) << name;
        } else {
            EXPECT_GT(box->cursorWidth(), 0) << name;
        }
        for (QScrollBar* bar : {box->verticalScrollBar(), box->horizontalScrollBar()}) {
            for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Button, QPalette::Base}) {
                EXPECT_EQ(bar->palette().color(role), QApplication::palette(bar).color(role)) << name;
            }
        }
    }
}

// Renders a small window (named after its form) and checks what its user sees.
void renderAndCheck(QWidget* window) {
    render(window, window->objectName());
    expectCaptionsFit(window);
    expectTidyLayout(window);
    expectBoxesLookRight(window);
}

class Render : public ::testing::Test {
  protected:
    void SetUp() override {
        guiApp();
        t->state.gSequencer = Sequencer::Sequential;
        t->state.gFrequency = Frequency::Daily;
        t->state.commandLine = QStringLiteral("unload now");
        t->state.gAlert = 0;
        t->state.gTerminate = 1;
        t->state.gNoTag = -1;
        t->gSig.Signature = QStringLiteral(
            "Jo Bloggs  <jo@example.net>\r\n12 High Street, Somewhere, SW1 "
            "2AB\r\nhttp://www.example.net/~jo/");
        t->gSig.Tag = QStringLiteral("The early bird gets the worm, but the second mouse gets the cheese.");
    }
    test::TestApp t;
};

TEST_F(Render, Status) {
    t->state.gSequencer = Sequencer::Sequential;
    FrmStatus form;
    WireForm(*t, form);
    StatusDialog window(form);
    form.load();
    renderAndCheck(&window);
    // The longest variants of the six lines fit as well.
    t->state.gSequencer = Sequencer::Sequential;
    t->state.gFrequency = Frequency::OnLoad;
    t->state.commandLine = QStringLiteral("Unload");
    form.lblStatus.setCaption(StatusSettingsText(t->state));
    expectCaptionsFit(&window);
}

TEST_F(Render, About) {
    // A long date: the longest month and weekday names.
    t.clock.moment = QDateTime(QDate(2026, 9, 30), QTime(12, 0));
    FrmAbout form;
    WireForm(*t, form);
    AboutDialog window(form);
    form.load();
    renderAndCheck(&window);
}

TEST_F(Render, Surprise) {
    t.clock.moment = QDateTime(QDate(2026, 9, 30), QTime(12, 0));
    FrmSurprise form;
    WireForm(*t, form, nullptr);
    SurpriseDialog window(form);
    form.load();
    renderAndCheck(&window);
}

TEST_F(Render, Sig) {
    t->gSig.SigFileName = t.path(QStringLiteral("signatur.pce"));
    QFile file(t->gSig.SigFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((t->gSig.Signature + QStringLiteral("\r\n") + t->gSig.Tag + QStringLiteral("\r\n")).toUtf8());
    file.close();
    FrmSig form;
    WireForm(*t, form);
    SigDialog window(form);
    form.load();
    form.txtBox.setSelection(0, 27);
    renderAndCheck(&window);
}

TEST_F(Render, Pictures) {
    const struct {
        QString resource;
        QSize size;
        const char* name;
    } pictures[] = {
        {pictures::kProgramIcon, {32, 32}, "icon32"},    {pictures::kProgramIcon, {16, 16}, "icon16"},
        {pictures::kProgramIcon, {128, 128}, "icon128"}, {pictures::kAlarmClock, {16, 16}, "clock16"},
        {pictures::kAlarmClock, {64, 64}, "clock64"},    {pictures::kStopSign, {32, 32}, "stop32"},
        {pictures::kStopSign, {128, 128}, "stop128"},    {pictures::kThanks, {223, 140}, "thanks"},
    };
    for (const auto& p : pictures) {
        const QPixmap pixmap = svgPixmap(p.resource, p.size);
        ASSERT_FALSE(pixmap.isNull()) << p.name;
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), p.size) << p.name;
        // Drawn, not empty: some pixels are opaque and not all of them are one colour.
        const QImage image = pixmap.toImage();
        int opaque = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) > 0) {
                    ++opaque;
                    colours.insert(pixel);
                }
            }
        }
        EXPECT_GT(opaque, image.width() * image.height() / 4) << p.name;
        EXPECT_GT(colours.size(), 3) << p.name;
        const QString file = QStringLiteral("picture_") + QString::fromLatin1(p.name);
        EXPECT_TRUE(pixmap.save(test::renderPath(file))) << p.name;
        EXPECT_TRUE(image.scaled(image.size() * (image.width() < 64 ? 8 : 2))
                        .save(test::renderPath(file + QStringLiteral("_big"))));
    }
    EXPECT_TRUE(svgPixmap(QStringLiteral(":/icons/none.svg"), {32, 32}).isNull());
    EXPECT_TRUE(svgPixmap(pictures::kProgramIcon, {0, 0}).isNull());

    const QIcon icon = pemlynIcon();
    ASSERT_FALSE(icon.isNull());
    for (int side : {16, 32, 48}) {
        EXPECT_EQ(icon.pixmap(side, side).size(), QSize(side, side));
    }
}

// The menu bar's overflow arrow, made only when it is first asked for, is the style's own: the same
// sizes and the same pixels in every mode, on a plain and on a high-density screen, drawn or painted.
// The style's other pictures pass through as they are.
TEST_F(Render, TheDeferredOverflowArrowIsTheStylesOwn) {
    QStyle* own = QApplication::style();
    const std::unique_ptr<QStyle> deferred(
        styleWithDeferredOverflowArrow(QStyleFactory::create(own->name())));
    for (const auto picture : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxWarning}) {
        SCOPED_TRACE(int(picture));
        const QIcon expected = own->standardIcon(picture);
        const QIcon icon = deferred->standardIcon(picture);
        ASSERT_FALSE(expected.isNull());
        EXPECT_FALSE(icon.isNull());
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            EXPECT_EQ(icon.availableSizes(mode), expected.availableSizes(mode));
            for (const int side : {8, 12, 16, 24, 32}) {
                SCOPED_TRACE(side);
                EXPECT_EQ(icon.actualSize({side, side}, mode), expected.actualSize({side, side}, mode));
                for (const qreal ratio : {1.0, 2.0}) {
                    const QPixmap drawn = icon.pixmap({side, side}, ratio, mode);
                    const QPixmap own = expected.pixmap({side, side}, ratio, mode);
                    EXPECT_EQ(drawn.devicePixelRatio(), own.devicePixelRatio());
                    EXPECT_EQ(drawn.toImage(), own.toImage());
                    auto painted = [&](const QIcon& i) {
                        QImage image(QSize(48, 48) * ratio, QImage::Format_ARGB32_Premultiplied);
                        image.setDevicePixelRatio(ratio);
                        image.fill(Qt::transparent);
                        QPainter painter(&image);
                        i.paint(&painter, QRect(4, 4, side, side), Qt::AlignLeft | Qt::AlignBottom, mode);
                        return image;
                    };
                    EXPECT_EQ(painted(icon), painted(expected));
                }
            }
        }
    }
}

TEST_F(Render, HelpWindow) {
    CommonDialogState dialog;
    dialog.HelpFile = t->programDir + QStringLiteral("\\Pemlyn.hlp");
    dialog.HelpCommand = helpcmd::Contents;
    showHelp(dialog, t->programDir);
    QTextBrowser* browser = helpBrowser();
    ASSERT_NE(browser, nullptr);
    QWidget* window = browser->window();
    render(window, QStringLiteral("help_contents"));
    dialog.HelpCommand = helpcmd::Context;
    dialog.HelpContext = 307;
    showHelp(dialog, t->programDir);
    render(window, QStringLiteral("help_topic307"));
    window->close();
}

}  // namespace
}  // namespace pemlyn
