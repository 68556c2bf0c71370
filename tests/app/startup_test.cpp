// The start-up sequence, through the main window's load, on a temporary home, a real settings file
// and real tagline databases.
#include "app/startup.h"
#include "app/wiring.h"
#include "forms/dialogforms.h"
#include "signature/rotation.h"
#include "state/pathtools.h"
#include "support/tagline_files.h"
#include "support/test_app.h"
#include "tagdb/starter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    // "<missing>" tells an absent file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on and
    // fails later on the missing content.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Enough taglines for the tag picker (it wants at least six records).
QStringList numbered(int n) {
    QStringList texts;
    for (int i = 1; i <= n; ++i) {
        texts << QStringLiteral("Tagline %1").arg(i);
    }
    return texts;
}

class StartUp : public ::testing::Test {
  protected:
    TestApp t;
    FrmMain& f = t->frmMain;
    AppState& st = t->state;

    // Writes a key in the same Pemlyn/Settings section the load reads; this must run before
    // loadEnds.
    void store(const char* key, const QString& value) {
        t.settings.SaveSetting(QStringLiteral("Pemlyn"), QStringLiteral("Settings"), QString::fromLatin1(key),
                               value);
    }
    QString stored(const char* key) {
        return t.settings.GetSetting(QStringLiteral("Pemlyn"), QStringLiteral("Settings"),
                                     QString::fromLatin1(key), QStringLiteral("<absent>"));
    }
    // A signature file, its caches and a database of numbered taglines, as a run before left them.
    void prepareRotation(const char* sequencer, const char* frequency) {
        // Per StatusNotes, QV-0032.SMV is the signature cache and QV-0033.SMV the tag cache: the
        // body and record 1's tagline.
        makeTaglineFile(t.path(QStringLiteral("Pemlyn32.mdb")), numbered(8));
        writeFile(t.path(QStringLiteral("QV-0032.SMV")), "Jane Doe\r\n");
        writeFile(t.path(QStringLiteral("QV-0033.SMV")), "Tagline 1\r\n");
        store("Filename", sigFile());
        store("Sequencer", QString::fromLatin1(sequencer));
        store("Frequency", QString::fromLatin1(frequency));
        // The record is stored with a leading space, in the form the program writes it.
        store("Record", QStringLiteral(" 1"));
        // Alert "1" keeps a later close from showing the warning.
        store("Alert", QStringLiteral("1"));
    }
    QString sigFile() const { return t.path(QStringLiteral("signatur.pce")); }

    // The load as the program runs it; true when it ended the program.
    bool loadEnds() {
        // The load throws ProgramEnded when the start-up ends the program; a normal start returns.
        try {
            f.load();
        } catch (const ProgramEnded& end) {
            EXPECT_EQ(end.status, 0);
            return true;
        }
        return false;
    }
};

TEST_F(StartUp, AFirstStartInstallsTheStarterDatabaseAndShowsTheInstructions) {
    // The start is made from the root directory so the check below shows the load moving to the
    // home directory.
    QDir::setCurrent(QDir::rootPath());
    ASSERT_FALSE(loadEnds());
    EXPECT_TRUE(t.dialogs.shown().empty()) << "a first start shows no box";
    // The home is compared in canonical form because currentPath gives the resolved directory.
    EXPECT_EQ(QDir::currentPath(), QDir(t.home()).canonicalPath());

    EXPECT_EQ(f.sbTop.panel(1), QStringLiteral("Select a Signature File"));
    EXPECT_EQ(
        f.txtSignatureEditor.text(),
        QStringLiteral("1. Go to 'File | Select Signature File' and select the signature file to use.\r\n"
                       "    Or type your signature file here.\r\n"
                       "2. Then select a tagline, click 'Display Draft' to show the draft signature.\r\n"
                       "3. Lastly, save the revised signature file."));
    // gNeedSaveAs -1 marks that no signature file is chosen, matching the panel's prompt.
    EXPECT_EQ(st.gNeedSaveAs, -1);
    // "Static": the timer is off and its button disabled; the stored "Daily" is not "On Load".
    EXPECT_EQ(st.gSequencer.text(), QStringLiteral("Static"));
    EXPECT_FALSE(f.tmrMain.enabled());
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Start Timer"));
    EXPECT_FALSE(f.cmdTimer.enabled());
    EXPECT_TRUE(f.mnuSetupStatic.checked());

    // The default database, installed with the starter taglines and open.
    const QString db = t.path(QStringLiteral("Pemlyn32.mdb"));
    EXPECT_EQ(t->gSig.DBFileName, db);
    // DBIsOpen is -1 for open and 0 for closed.
    EXPECT_EQ(t->gSig.DBIsOpen, -1);
    // Panel 2 holds "DB =" followed by two spaces and the path.
    EXPECT_EQ(f.sbTop.panel(2), QStringLiteral("DB =  ") + db);
    EXPECT_FALSE(QFile::exists(db + QStringLiteral(".new")));
    const QStringList starter = StarterTaglines();
    EXPECT_GE(starter.size(), 40);
    auto rs = t->gSig.recordset();
    ASSERT_TRUE(rs);
    int records = 0;
    // Every record is a starter tagline and the count matches; with duplicates ruled out by the
    // next test, the database holds exactly the starter list.
    for (rs->MoveFirst(); !rs->eof(); rs->MoveNext()) {
        EXPECT_TRUE(starter.contains(rs->Value(QStringLiteral("TagText")).toString()));
        ++records;
    }
    EXPECT_EQ(records, starter.size());

    EXPECT_EQ(f.caption(), QStringLiteral("Ostrel's Signature Generator"));
    EXPECT_EQ(f.TrayIcon1.text(), QStringLiteral("Ostrel's Signature Generator"));
    EXPECT_FALSE(f.cmnuContext.visible());
    EXPECT_FALSE(f.mnuHolder.visible());
    EXPECT_EQ(f.mnuOptionsSpawnConfig.caption(), QStringLiteral("Not Configured"));
    EXPECT_FALSE(f.mnuOptionsSpawnMe.checked());
    EXPECT_TRUE(f.txtTaglineEdit.text().isEmpty());
}

TEST_F(StartUp, StarterTaglinesAreOurOwnAndFitTheDatabase) {
    const QStringList starter = StarterTaglines();
    QStringList folded;
    for (const QString& text : starter) {
        EXPECT_FALSE(text.trimmed().isEmpty());
        // No starter tagline is longer than 255 characters, the limit a Save Tag enforces.
        EXPECT_LE(text.size(), 255) << text.toStdString();
        folded << text.toCaseFolded();
    }
    // After case-folded duplicates are removed the size is unchanged, so no two taglines differ
    // only by case.
    folded.removeDuplicates();
    EXPECT_EQ(folded.size(), starter.size()) << "the text key is unique without regard to case";
}

// A stored DB path names a missing file: an error box, the database stays closed, and neither that
// file nor the default is created.
TEST_F(StartUp, AMissingDatabaseOfAnotherNameIsReportedAndTheStartGoesOn) {
    store("DB", t.path(QStringLiteral("elsewhere.mdb")));
    t.dialogs.expectMsgBox(QStringLiteral("Undocumented Error # 3024"), 16,
                           QStringLiteral("Pemlyn Critical Error - OpenDB Routine"));
    ASSERT_FALSE(loadEnds());
    EXPECT_EQ(t->gSig.DBIsOpen, 0);
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("elsewhere.mdb"))));
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("Pemlyn32.mdb"))));
    EXPECT_EQ(f.sbTop.panel(2), QStringLiteral("DB =  ") + t.path(QStringLiteral("elsewhere.mdb")));
    // The data control is given no database name.
    EXPECT_TRUE(f.dtaTagline.DatabaseName().isEmpty());
}

TEST_F(StartUp, ASecondInstanceSaysSoAndEndsBeforeReadingAnything) {
    t.instance.otherInstance = true;
    store("Sequencer", QStringLiteral("Random"));
    t.dialogs.expectMsgBox(
        QStringLiteral("Sorry, you can only have one instance of Pemlyn running at any time."), 16,
        QStringLiteral("Pemlyn is already running!"));
    EXPECT_TRUE(loadEnds());
    // The empty sequencer text shows the stored "Random" was never read, so the check for another
    // instance comes before the settings.
    EXPECT_TRUE(st.gSequencer.text().isEmpty()) << "the settings were read";
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("Pemlyn32.mdb"))));
    // Record is unwritten, so this ending also skipped the settings save.
    EXPECT_EQ(stored("Record"), QStringLiteral("<absent>")) << "the settings were written";
}

TEST_F(StartUp, AStoredSignatureFileAndSpawningOptionsShow) {
    store("Filename", sigFile());
    store("Program", QStringLiteral("/usr/bin/thunderbird"));
    // Spawn stored as " 0" shows as a checked "Start on Close".
    store("Spawn", QStringLiteral(" 0"));
    ASSERT_FALSE(loadEnds());
    EXPECT_EQ(f.sbTop.panel(1), QStringLiteral("Sig =  ") + sigFile());
    EXPECT_EQ(st.gNeedSaveAs, 0);
    EXPECT_TRUE(f.txtSignatureEditor.text().isEmpty());
    EXPECT_EQ(f.mnuOptionsSpawnConfig.caption(), QStringLiteral("thunderbird"));
    EXPECT_TRUE(f.mnuOptionsSpawnMe.checked());
}

// The stored text "unknown value" is treated as no file at all.
TEST_F(StartUp, TheNameUnknownValueCountsAsNoSignatureFile) {
    store("Filename", QStringLiteral("unknown value"));
    ASSERT_FALSE(loadEnds());
    EXPECT_EQ(f.sbTop.panel(1), QStringLiteral("Select a Signature File"));
    EXPECT_EQ(st.gNeedSaveAs, -1);
}

TEST_F(StartUp, ATimedSequencerStartsTheTimerAndTheModesTakeOver) {
    prepareRotation("Random", "Daily");
    st.commandLine = QStringLiteral("unload");
    // Random and Daily: the load returns with the timer running even under "unload".
    ASSERT_FALSE(loadEnds()) << "the first tick ends a timed command-line run, not the load";
    EXPECT_TRUE(f.tmrMain.enabled());
    EXPECT_EQ(f.tmrMain.interval(), 65500);  // the load's 500 ms, replaced by the modes
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
    EXPECT_TRUE(f.mnuSetupRandom.checked());
    EXPECT_TRUE(f.mnuSetupDaily.checked());
    // A timed sequencer does not write the signature file during the load.
    EXPECT_EQ(bytesOf(sigFile()), QByteArray("<missing>"));
}

TEST_F(StartUp, StaticStaysOpenAfterACommandLineStart) {
    prepareRotation("Static", "Daily");
    st.commandLine = QStringLiteral("unload");
    ASSERT_FALSE(loadEnds());
    EXPECT_TRUE(f.isLoaded());
    EXPECT_FALSE(f.tmrMain.enabled());
}

TEST_F(StartUp, OnLoadChangesAndWritesTheTaglineThenACommandLineRunEnds) {
    const struct {
        const char* commandLine;
        bool ends;
    } cases[] = {{"unload", true}, {"UNLOAD", true}, {"unload now", false}, {"", false}};
    // Each case on a fresh run of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // Each case gets a fresh TestApp, so one case's saved record cannot feed the next.
        TestApp run;
        auto put = [&](const char* key, const QString& value) {
            run.settings.SaveSetting(QStringLiteral("Pemlyn"), QStringLiteral("Settings"),
                                     QString::fromLatin1(key), value);
        };
        makeTaglineFile(run.path(QStringLiteral("Pemlyn32.mdb")), numbered(8));
        writeFile(run.path(QStringLiteral("QV-0032.SMV")), "Jane Doe\r\n");
        writeFile(run.path(QStringLiteral("QV-0033.SMV")), "Tagline 1\r\n");
        const QString sig = run.path(QStringLiteral("signatur.pce"));
        put("Filename", sig);
        put("Sequencer", QStringLiteral("Sequential"));
        put("Frequency", QStringLiteral("On Load"));
        put("Record", QStringLiteral(" 1"));
        put("Date", QStringLiteral("2026-03-01"));
        put("Alert", QStringLiteral("1"));
        run->state.commandLine = QString::fromLatin1(c.commandLine);
        bool ended = false;
        try {
            run->frmMain.load();
        } catch (const ProgramEnded&) {
            ended = true;
        }
        EXPECT_EQ(ended, c.ends);
        // The next tagline, written with the body; the caches hold both.
        EXPECT_EQ(bytesOf(sig), QByteArray("Jane Doe\nTagline 2\n"));
        EXPECT_EQ(bytesOf(run.path(QStringLiteral("QV-0032.SMV"))), QByteArray("Jane Doe\r\n"));
        EXPECT_EQ(bytesOf(run.path(QStringLiteral("QV-0033.SMV"))), QByteArray("Tagline 2\r\n"));
        EXPECT_EQ(run->state.gRecord, 2);
        // The marks of "On Load", and the timer stopped with its button ready.
        EXPECT_TRUE(run->frmMain.mnuSetupOnLoad.checked());
        EXPECT_TRUE(run->frmMain.mnuSetupSequential.checked());
        EXPECT_FALSE(run->frmMain.mnuSetupStatic.checked());
        EXPECT_FALSE(run->frmMain.mnuSetupDaily.checked());
        // "On Load" rotates once at the start: the timer is off, but its button stays enabled for
        // a manual start.
        EXPECT_FALSE(run->frmMain.tmrMain.enabled());
        EXPECT_TRUE(run->frmMain.cmdTimer.enabled());
        EXPECT_EQ(run->frmMain.cmdTimer.caption(), QStringLiteral("Start Timer"));
        EXPECT_EQ(run->frmMain.sbMain.panel(1), QStringLiteral("Off"));
        EXPECT_EQ(run->frmMain.sbMain.panel(3), QStringLiteral("Frequency = On Load"));
        const QString savedRecord = run.settings.GetSetting(
            QStringLiteral("Pemlyn"), QStringLiteral("Settings"), QStringLiteral("Record"), QString());
        // What the change set is kept at once, by a run that stays open too.
        EXPECT_EQ(savedRecord, QStringLiteral(" 2"));
    }
}

TEST_F(StartUp, ANormalStartShowsTheWindowEvenWithTerminateAfterChanging) {
    prepareRotation("Sequential", "On Load");
    store("Terminate", QStringLiteral(" 0"));
    // Terminate " 0" checks "Terminate after changing", yet a start without a command line still
    // keeps the window.
    ASSERT_FALSE(loadEnds()) << "the options could only be undone in the settings file";
    EXPECT_TRUE(f.isLoaded());
    EXPECT_EQ(st.gRecord, 2) << "the start-up change was made";
    EXPECT_TRUE(f.mnuOptionsTerm.checked());
}

TEST_F(StartUp, WithTheTaglineDisabledNothingRotatesAndACommandLineRunStaysToSayWhy) {
    for (const char* frequency : {"On Load", "Daily"}) {
        SCOPED_TRACE(frequency);
        TestApp run;
        auto put = [&](const char* key, const QString& value) {
            run.settings.SaveSetting(QStringLiteral("Pemlyn"), QStringLiteral("Settings"),
                                     QString::fromLatin1(key), value);
        };
        makeTaglineFile(run.path(QStringLiteral("Pemlyn32.mdb")), numbered(8));
        // Only the tag cache exists and no Filename is stored.
        writeFile(run.path(QStringLiteral("QV-0033.SMV")), "Tagline 1\r\n");
        put("Sequencer", QStringLiteral("Sequential"));
        put("Frequency", QString::fromLatin1(frequency));
        // NoTag " 0" disables the tagline for both On Load and Daily.
        put("NoTag", QStringLiteral(" 0"));
        put("Record", QStringLiteral(" 1"));
        put("Alert", QStringLiteral("1"));
        run->state.commandLine = QStringLiteral("unload");
        ASSERT_NO_THROW(run->frmMain.load());
        ASSERT_TRUE(run->frmMain.isLoaded());
        // The record stays at 1 and the load returns under "unload", so the window stays open to
        // show why.
        EXPECT_EQ(run->state.gRecord, 1);
        EXPECT_FALSE(run->frmMain.tmrMain.enabled()) << "no tick ends the run as if it had rotated";
        EXPECT_EQ(run->frmMain.sbMain.panel(1), QStringLiteral("Off"));
        EXPECT_EQ(run->frmMain.sbMain.panel(2), QStringLiteral("Sequencer = Off"));
        // WhyNothingRotates gives both the menu reason and the settings entry behind it.
        EXPECT_EQ(WhyNothingRotates(*run).why,
                  QStringLiteral("\"Disable Tagline\" is checked in the Options menu"));
        EXPECT_EQ(WhyNothingRotates(*run).inSettings, QStringLiteral("NoTag=1"));
    }
}

TEST_F(StartUp, AMissingDefaultDatabaseAfterTheFirstStartIsSaidAndMadeAgain) {
    const QString db = t.path(QStringLiteral("Pemlyn32.mdb"));
    // A run before kept its settings; the user has since moved the database away.
    store("DB", db);
    t.dialogs.expectMsgBox(
        QStringLiteral("The tagline database ") + db +
            QStringLiteral(" was missing.\r\nA new one with the starter taglines was made."),
        48, QStringLiteral("Tagline Database Missing"));
    ASSERT_FALSE(loadEnds());
    // done() is true once every scripted box has been shown.
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_EQ(t->gSig.DBIsOpen, -1);
    // The database made again holds exactly the starter taglines.
    EXPECT_EQ(engine::deref(t->gSig.recordset()).RecordCount(), StarterTaglines().size());
}

TEST_F(StartUp, TheStarterDatabaseIsThereWhileTheSelectionScreenWaits) {
    // A first start with a signature file set up but no body known yet.
    writeFile(sigFile(), "Jane Doe\r\n");
    store("Filename", sigFile());
    const QString db = t.path(QStringLiteral("Pemlyn32.mdb"));
    bool madeBefore = false;
    t.dialogs.expectModal(QStringLiteral("frmSig"), [&](FormState& form) {
        // A run ended here (a logout) saves settings that name the default database.
        madeBefore = QFile::exists(db);
        static_cast<FrmSig&>(form).cmdSig[1].press();
    });
    ASSERT_FALSE(loadEnds());
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_TRUE(madeBefore);
    EXPECT_EQ(t->gSig.DBIsOpen, -1);
    t->gSig.CloseDB();

    // The next start, with the settings that run saved: no "missing" box.
    store("DB", db);
    // A second AppContext on the same ports and program directory stands for the next start; it is
    // wired before its load.
    AppContext next(t->ports, t->programDir);
    WireApplication(next);
    t.dialogs.expectModal(QStringLiteral("frmSig"),
                          [](FormState& form) { static_cast<FrmSig&>(form).cmdSig[1].press(); });
    ASSERT_NO_THROW(next.frmMain.load());
    EXPECT_TRUE(t.dialogs.done());
    // The count covers both starts: the two frmSig screens and no missing-database box.
    EXPECT_EQ(t.dialogs.shown().size(), 2u) << "the two selection screens and no box";
    next.gSig.CloseDB();
}

TEST_F(StartUp, TheBodyChosenInTheSelectionScreenIsKeptForTheNextStartWithStatic) {
    ASSERT_FALSE(loadEnds());  // a first start: "Static"
    const QString sig = sigFile();
    writeFile(sig, "Jane Doe\r\njane@example.org\r\nsome tagline\r\n");
    t.dialogs.expectShowOpen([&](CommonDialogState& d) { d.FileName = sig; });
    t.dialogs.expectModal(QStringLiteral("frmSig"), [](FormState& form) {
        auto& screen = static_cast<FrmSig&>(form);
        screen.txtBox.setSelection(0, 26);  // "Jane Doe\r\njane@example.org"
        screen.cmdSig[0].press();
    });
    f.mnuFileSelect.press();
    ASSERT_TRUE(t.dialogs.done());
    // The Exit press must throw ProgramEnded, so this close ends the program.
    EXPECT_THROW(f.mnuFileExit.press(), ProgramEnded);  // "Static": no warning, and nothing rotated
    t->gSig.CloseDB();

    // The next start, on the same files and settings: no selection screen, the same body.
    AppContext next(t->ports, t->programDir);
    WireApplication(next);
    ASSERT_NO_THROW(next.frmMain.load());
    // The count still covers the first run's two windows, so the next start shows nothing.
    EXPECT_TRUE(t.dialogs.shown().size() == 2) << "no box or window beyond the first run's two";
    // The next start reads back the selected two lines as the body.
    EXPECT_EQ(next.gSig.Signature, QStringLiteral("Jane Doe\r\njane@example.org"));
    EXPECT_EQ(next.frmMain.txtSignatureEditor.text(), next.gSig.Signature);
    next.gSig.CloseDB();
}

}  // namespace
}  // namespace pemlyn::test
