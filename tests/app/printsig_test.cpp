// The print run's words, and what the running window does with a print run's request.
#include "app/printsig.h"
#include "support/tagline_files.h"
#include "support/test_app.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace pemlyn::test {
namespace {

// Fixture: six taglines in a fresh database, a signature file that is named but not yet written,
// the signature "Jane", and Sequential at record 2, so an accepted request moves to record 3.
class WindowTakesPrintRequest : public ::testing::Test {
  protected:
    TestApp t;
    QString sig = t.path(QStringLiteral("signature"));

    void SetUp() override {
        QStringList taglines;
        for (int i = 1; i <= 6; ++i) {
            taglines << QStringLiteral("Tagline %1").arg(i);
        }
        makeTaglineFile(t.path(QStringLiteral("tags.mdb")), taglines);
        t->gSig.OpenDB(t.path(QStringLiteral("tags.mdb")));
        ASSERT_TRUE(t->gSig.DBIsOpen);
        t->gSig.SigFileName = sig;
        t->gSig.Signature = QStringLiteral("Jane");
        t->state.gSequencer = Sequencer::Sequential;
        t->state.gRecord = 2;
    }
    QByteArray sigBytes() {
        QFile f(sig);
        // "<missing>" tells an unwritten signature file from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(WindowTakesPrintRequest, AnIdleWindowChangesItsTaglineAndSaysWhichFile) {
    // The second argument says whether the window is idle; an idle, ready window writes the file
    // and answers with its path.
    const HandOffAnswer answer = ChangeTagForPrint(*t, true);
    EXPECT_TRUE(answer.done);
    EXPECT_EQ(answer.text, sig);
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("Tagline 3"));
    // The display joins the signature and the tagline with CRLF, while the file gets the same two
    // lines ending in LF.
    EXPECT_EQ(t->frmMain.txtDisplay.text(), QStringLiteral("Jane\r\nTagline 3"));
    EXPECT_EQ(sigBytes(), QByteArray("Jane\nTagline 3\n"));
    EXPECT_EQ(t->state.gRecord, 3);
}

TEST_F(WindowTakesPrintRequest, ABusyWindowSaysWhyAndChangesNothing) {
    const struct {
        const char* what;
        std::function<void()> arrange;
        bool idle;
        QString says;
    } cases[] = {
        {"a box or dialog is open", [] {}, false,
         QStringLiteral("Pemlyn is busy with a command or waits for an answer in one of its windows")},
        {"the demonstration runs", [&] { t->frmMain.cmdTimer.setCaption(QStringLiteral("Stop Demo")); }, true,
         QStringLiteral("Pemlyn is showing its demonstration")},
        {"no signature file", [&] { t->state.gNeedSaveAs = -1; }, true,
         QStringLiteral("no signature file is chosen in the running Pemlyn")},
        {"no database", [&] { t->gSig.CloseDB(); }, true,
         QStringLiteral("no tagline database is open in the running Pemlyn")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is made ready again before each arrangement, so each case has exactly one
        // cause of refusal; the first case passes idle as false.
        t->frmMain.cmdTimer.setCaption(QStringLiteral("Stop Timer"));
        t->state.gNeedSaveAs = 0;
        c.arrange();
        const HandOffAnswer answer = ChangeTagForPrint(*t, c.idle);
        EXPECT_FALSE(answer.done);
        EXPECT_EQ(answer.text, c.says);
        // No case writes the file or moves the record off 2.
        EXPECT_EQ(sigBytes(), QByteArray("<missing>"));
        EXPECT_EQ(t->state.gRecord, 2);
    }
}

TEST_F(WindowTakesPrintRequest, ARequestDuringAHandlerWaitsForNone) {
    // A handler that lets events run (the timer's tick, an import's progress) is not interrupted.
    HandOffAnswer answer;
    // The request is made from inside a click handler; even with idle true it is refused and
    // nothing is written.
    t->frmMain.cmdSignatureClear.onClick = [&] { answer = ChangeTagForPrint(*t, true); };
    t->frmMain.cmdSignatureClear.press();
    EXPECT_FALSE(answer.done);
    EXPECT_EQ(sigBytes(), QByteArray("<missing>"));
}

}  // namespace
}  // namespace pemlyn::test
