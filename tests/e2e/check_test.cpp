// "pemlyn --check [FILE]": the real program, without a display, checks the database the settings
// name or FILE, repairs indexes out of order, and leaves a damaged file exactly as it was.
#include "program_run.h"
#include "support/engine_support.h"
#include "support/tagline_files.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace pemlyn::test {
namespace {

// Fixture: each test gets a home holding taglines.mdb with three taglines and settings whose DB
// key names it, so a bare --check checks that file.
class Check : public ProgramTest {
  protected:
    QString db = homeFile(QStringLiteral("taglines.mdb"));

    void SetUp() override {
        makeTaglineFile(db, {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
        writeSettings("DB=" + db.toUtf8() + "\n");
    }
    // Copies the named file from the fixtures' hostile directory into the home, so a run can only
    // ever touch the copy and the fingerprint comparison works on that copy.
    QString hostile(const char* name) {
        const QString copy = homeFile(QString::fromLatin1(name));
        EXPECT_TRUE(
            QFile::copy(QStringLiteral(PEMLYN_FIXTURES_DIR "/hostile/") + QString::fromLatin1(name), copy));
        // Owner read and write: the copy can be written whatever mode the fixture has, so an
        // unchanged file shows that the program left it alone.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }
};

TEST_F(Check, ASoundDatabaseIsReportedSound) {
    const ProgramRun r = run({QStringLiteral("--check")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The three taglines from SetUp give "3 taglines", and nothing is printed to stderr.
    EXPECT_EQ(r.out, QStringLiteral("Checking %1\nSound: 3 taglines.\n").arg(db));
    EXPECT_EQ(r.err, QString());
}

TEST_F(Check, AForeignEditIsRepairedAndTheTwinsListed) {
    const QString file = homeFile(QStringLiteral("Edited.mdb"));
    makeTaglineFile(file, {QStringLiteral("Alpha"), QStringLiteral("Beta is longer than the others"),
                           QStringLiteral("Gamma")});
    // Three rows are added under another collation: 3 + 3 = 6 rows, one of which differs from
    // "Beta is longer than the others" only in letter case, so 5 stay and that twin is listed.
    editWithForeignCollation(file,
                             QStringLiteral("INSERT INTO Taglines (TagText) VALUES ('z'), ('BETA IS LONGER "
                                            "THAN THE OTHERS'), ('Aardvarks')"));
    const ProgramRun r = run({QStringLiteral("--check"), file});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The list sits beside the database and takes its base name: Edited.mdb gives
    // Edited.duplicates.txt.
    const QString duplicates = homeFile(QStringLiteral("Edited.duplicates.txt"));
    // Only the start and the end are compared, so the lines of findings between them are not
    // checked.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Checking %1\nFound: ").arg(file))) << r.out.toStdString();
    EXPECT_TRUE(
        r.out.endsWith(QStringLiteral("Repaired: the indexes were built again; 5 taglines in the "
                                      "database.\n1 taglines that differed from another only in "
                                      "letter case were moved to %1:\n  BETA IS LONGER THAN THE OTHERS\n")
                           .arg(duplicates)))
        << r.out.toStdString();
    QFile list(duplicates);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // Each listed tagline ends with CR LF.
    EXPECT_EQ(list.readAll(), QByteArray("BETA IS LONGER THAN THE OTHERS\r\n"));

    // A second check finds the repaired file sound, with the same 5 taglines.
    const ProgramRun again = run({QStringLiteral("--check"), file});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, QStringLiteral("Checking %1\nSound: 5 taglines.\n").arg(file));
}

// Damage to the records, and files refused as the program refuses them: 1, and not a byte changed.
TEST_F(Check, DamagedAndRefusedFilesAreLeftAsTheyWere) {
    const struct {
        const char* name;
        const char* last;  // the last line printed
    } cases[] = {
        {"movenext-cycle.mdb", "Damaged: its records themselves are damaged. Nothing was changed."},
        {"refused-but-rewritten.mdb", "Nothing was changed."},
        {"positions-hang.mdb", "Nothing was changed."},
    };
    // For each case: fingerprint the copy, check it, and expect status 1, the expected last line,
    // identical bytes and no duplicates list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = hostile(c.name);
        const FileFingerprint before = fingerprint(file);
        const ProgramRun r = run({QStringLiteral("--check"), file});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.endsWith(QString::fromLatin1(c.last) + u'\n')) << r.out.toStdString();
        EXPECT_EQ(fingerprint(file), before);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".duplicates.txt")));
    }
    // A file that does not exist also ends with status 1, and the report on stdout carries error
    // 3024.
    const ProgramRun missing = run({QStringLiteral("--check"), homeFile(QStringLiteral("none.mdb"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.contains(QStringLiteral("Cannot be used (error 3024)")))
        << missing.out.toStdString();
}

TEST_F(Check, HelpListsIt) {
    const ProgramRun r = run({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("pemlyn --check [FILE]\n")));
    // The option list must show the --check line: brackets are escaped and one or more spaces come
    // before the description.
    EXPECT_TRUE(
        r.out.contains(QRegularExpression(QStringLiteral("\n  --check \\[FILE\\] +check that database"))))
        << r.out.toStdString();
}

}  // namespace
}  // namespace pemlyn::test
