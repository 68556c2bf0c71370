// The demonstration on the real window with the real timer: the Setup menu starts it, the timer
// shows a new tagline on each tick without writing a file, and the timer button ends it.
#include "mainwindow_support.h"
#include "platform/timerdriver.h"
#include "signature/timer.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace pemlyn::test {
namespace {

QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class MainWindowDemo : public MainWindowTest {};

TEST_F(MainWindowDemo, TheRealTimerCyclesTheDraftWithoutWritingAFile) {
    QStringList texts;
    for (int i = 1; i <= 12; ++i) {
        texts << QStringLiteral("Tagline number %1 of the demonstration").arg(i);
    }
    loadAndShow(texts);
    // As the program does when it shows the window.
    QtTimerDriver driver(form().tmrMain);

    // A signature already written once, so that every file has something to keep.
    const QString sigPath = t.path(QStringLiteral("signatur.pce"));
    t->gSig.SigFileName = sigPath;
    t->state.gNeedSaveAs = 0;
    t->gSig.Signature = QStringLiteral("Jo Bloggs\r\njo@example.org");
    t->gSig.Tag = texts[0];
    form().txtDisplay.setText(t->gSig.Signature + QStringLiteral("\r\n") + t->gSig.Tag);
    t->gSig.SaveSig();
    const QByteArray sigBefore = bytesOf(sigPath);
    const QByteArray bodyBefore = bytesOf(t->state.gSigCachePath);
    const QByteArray tagBefore = bytesOf(t->state.gTagCachePath);
    ASSERT_EQ(tagBefore, texts[0].toUtf8() + "\r\n");

    // The user picks the modes and the demonstration from the menus. The first run's "Static"
    // left no frequency, so choosing the sequencer asks for one.
    t.dialogs.expectMsgBox(
        QStringLiteral("Please open the Setup | Frequency Menu\r\nand select a Frequency Setting."), 64,
        QStringLiteral("Select Frequency"));
    actionFor(form().mnuSetupSequential)->trigger();
    actionFor(form().mnuSetupDaily)->trigger();
    ASSERT_TRUE(t.dialogs.done());
    EXPECT_TRUE(driver.timer().isActive());
    EXPECT_EQ(driver.timer().interval(), 65500);
    actionFor(form().mnuSetupDemo)->trigger();
    ASSERT_TRUE(DemoRunning(*t));

    auto* timerButton = control<QPushButton>(QStringLiteral("cmdTimer"));
    EXPECT_EQ(timerButton->text(), QStringLiteral("Stop Demo"));
    EXPECT_TRUE(timerButton->isEnabled());
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("cmdAdd"))->isEnabled());
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("cmdSaveSig"))->isEnabled());
    EXPECT_FALSE(actionFor(form().mnuSetup)->isEnabled());
    EXPECT_FALSE(actionFor(form().mnuFile)->isEnabled());
    EXPECT_TRUE(actionFor(form().mnuOptions)->isEnabled());
    EXPECT_FALSE(actionFor(form().mnuOptionsTerm)->isEnabled());
    EXPECT_TRUE(actionFor(form().mnuHelp)->isEnabled());
    EXPECT_TRUE(driver.timer().isActive());
    EXPECT_EQ(driver.timer().interval(), 2500);

    // A shorter interval set on the form, not in the rule, so that the test does not wait 2.5 s a tick.
    QStringList drafts;
    QObject::connect(&form().txtDisplay, &ControlState::changed, window.get(), [&] {
        if (drafts.isEmpty() || drafts.back() != form().txtDisplay.text()) {
            drafts << form().txtDisplay.text();
        }
    });
    form().tmrMain.setInterval(40);
    auto* draftBox = control<QPlainTextEdit>(QStringLiteral("txtDisplay"));
    QTRY_VERIFY_WITH_TIMEOUT(drafts.size() >= 4, 5000);
    EXPECT_EQ(drafts[0], QStringLiteral("Jo Bloggs\r\njo@example.org\r\n") + texts[1]);
    EXPECT_EQ(drafts[1], QStringLiteral("Jo Bloggs\r\njo@example.org\r\n") + texts[2]);
    EXPECT_TRUE(draftBox->toPlainText().contains(QStringLiteral("Tagline number")));
    EXPECT_NE(draftBox->toPlainText(), QStringLiteral("Jo Bloggs\njo@example.org\n") + texts[0]);

    // Looked at: build/render/frmMain-demo.png.
    const QString dir = QStringLiteral(PEMLYN_BUILD_DIR "/render");
    QDir().mkpath(dir);
    const QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(dir + QStringLiteral("/frmMain-demo.png")));
    QMenu* options = actionFor(form().mnuOptions)->menu();
    ASSERT_NE(options, nullptr);
    options->adjustSize();
    EXPECT_TRUE(options->grab().save(dir + QStringLiteral("/frmMain-demo-options.png")));

    EXPECT_EQ(bytesOf(sigPath), sigBefore);
    EXPECT_EQ(bytesOf(t->state.gSigCachePath), bodyBefore);
    EXPECT_EQ(bytesOf(t->state.gTagCachePath), tagBefore);

    // The button ends it: the daily rotation and the saved tagline come back.
    QTest::mouseClick(timerButton, Qt::LeftButton);
    EXPECT_FALSE(DemoRunning(*t));
    EXPECT_EQ(timerButton->text(), QStringLiteral("Stop Timer"));
    EXPECT_TRUE(actionFor(form().mnuSetup)->isEnabled());
    EXPECT_TRUE(actionFor(form().mnuOptionsTerm)->isEnabled());
    EXPECT_EQ(draftBox->toPlainText(), QStringLiteral("Jo Bloggs\njo@example.org\n") + texts[0]);
    EXPECT_TRUE(driver.timer().isActive());
    EXPECT_EQ(driver.timer().interval(), 65500);
    const int shown = drafts.size();
    QTest::qWait(200);
    EXPECT_EQ(drafts.size(), shown) << "no demonstration tick after its end";
    EXPECT_EQ(bytesOf(sigPath), sigBefore);
    EXPECT_EQ(bytesOf(t->state.gTagCachePath), tagBefore);
    EXPECT_TRUE(QFile::exists(settings->filePath()));
}

}  // namespace
}  // namespace pemlyn::test
