// Taglines out through the Database menu, the refusals as an unprivileged user, and the round trip of
// Debian's fortunes, with scripted dialogs on real files.
#include "importexport_support.h"

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// A suite of its own: each test file has its own copy of the fixture.
class ImportExportOut : public ImportExport {};

// Imports three lines into the fixture's two-record database, exports as a text list and as a
// fortune file, checks both byte for byte, and imports each back into an empty database.
TEST_F(ImportExportOut, ExportWritesEitherOrderAndTheFileImportsBackToTheSameSet) {
    t.dialogs.expectProgress(kImportTitle);
    // The UTF-8 bytes of "é" are split from "clair" because a hex escape would otherwise take the
    // following "c" as one more hex digit.
    ASSERT_EQ(ImportIntoOpenDatabase(*t, file(QStringLiteral("in.txt"),
                                              "zebra\nmango\n\xc3\xa9"
                                              "clair\n"))
                  .outcome,
              ImportOutcome::Done);
    const QStringList byNumber{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("zebra"),
                               QStringLiteral("mango"), QStringLiteral("\u00e9clair")};
    // The three imported lines follow the fixture's Alpha and Beta in record-number order.
    ASSERT_EQ(stored(), byNumber);

    const QString list = t.path(QStringLiteral("out.txt"));
    exportThrough(list, 1, mb::No);
    t.dialogs.expectMsgBox(QStringLiteral("5 taglines were written to ") + list + QLatin1Char('.'),
                           mb::Information, kExportTitle);
    f.mnuDBExport.press();
    QFile written(list);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The text list expected here keeps record-number order and ends every line with CR LF.
    EXPECT_EQ(written.readAll(), QByteArray("Alpha\r\nBeta\r\nzebra\r\nmango\r\n\xc3\xa9"
                                            "clair\r\n"));
    written.close();

    const QString fortune = t.path(QStringLiteral("out"));
    exportThrough(fortune, 2, mb::Yes);
    t.dialogs.expectMsgBox(QStringLiteral("5 taglines were written to ") + fortune +
                               QStringLiteral(".\r\nRun strfile on it to make the index that fortune reads."),
                           mb::Information, kExportTitle);
    f.mnuDBExport.press();
    QFile fortuneFile(fortune);
    ASSERT_TRUE(fortuneFile.open(QIODevice::ReadOnly));
    // The fortune file expected here is in text order, with "é" after "Beta", each saying on
    // LF-ended lines followed by a "%" line.
    EXPECT_EQ(fortuneFile.readAll(), QByteArray("Alpha\n%\nBeta\n%\n\xc3\xa9"
                                                "clair\n%\nmango\n%\nzebra\n%\n"));
    fortuneFile.close();
    // strfile takes it as it is and counts five sayings.
    if (const QString strfile = QStandardPaths::findExecutable(QStringLiteral("strfile"));
        !strfile.isEmpty()) {
        QProcess run;
        run.start(strfile, {fortune});
        ASSERT_TRUE(run.waitForFinished());
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_TRUE(run.readAllStandardOutput().contains("There were 5 strings")) << "strfile's count";
    }

    // An existing file is replaced only when the user says so.
    t.dialogs.expectShowOpen([&](CommonDialogState& d) { d.FileName = list; });
    t.dialogs.expectMsgBox(list + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                           mb::YesNo + mb::Exclamation + mb::DefaultButton2, kExportTitle, mb::No);
    f.mnuDBExport.press();
    EXPECT_TRUE(t.dialogs.done());

    // Both files bring back the same set into an empty database.
    for (const QString& source : {list, fortune}) {
        SCOPED_TRACE(source.toStdString());
        t->gSig.CloseDB();
        const QString fresh = t.path(QStringLiteral("fresh.mdb"));
        // fresh.mdb is removed first because the second pass reuses the same name.
        QFile::remove(fresh);
        makeTaglineFile(fresh, {});
        t->gSig.OpenDB(fresh);
        importExpecting(source, summary(5, 0, 0));
        EXPECT_EQ(sorted(stored()), sorted(byNumber));
    }
}

// A missing folder and a path that is a folder each give an export error with its own number and
// reason, and nothing is written.
TEST_F(ImportExportOut, AnExportThatCannotBeWrittenSaysWhyAndLeavesNoFile) {
    const struct {
        QString path;
        int number;
        QString reason;
    } cases[] = {
        {t.path(QStringLiteral("no-such-folder/out.txt")), 76, QStringLiteral("The folder does not exist.")},
        {t.home(), 75, QStringLiteral("That name does not lead to a file that can be written.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        t.dialogs.expectMsgBox(QStringLiteral("The taglines could not be written to ") + c.path +
                                   QStringLiteral(".\r\n") + c.reason,
                               mb::Critical, QStringLiteral("Pemlyn Export Error #%1").arg(c.number));
        EXPECT_FALSE(ExportToFile(*t, c.path, TaglineFileKind::TextList, ExportOrder::ByText));
        EXPECT_TRUE(t.dialogs.done());
    }
    EXPECT_FALSE(QFileInfo::exists(cases[0].path));

    // Exporting onto the database file in use is refused before anything is written, so its two
    // records remain.
    t.dialogs.expectMsgBox(QStringLiteral("The database ") + active +
                               QStringLiteral(" is the one in use: the taglines need another file."),
                           mb::Critical, kExportTitle);
    EXPECT_FALSE(ExportToFile(*t, active, TaglineFileKind::TextList, ExportOrder::ByText));
    EXPECT_EQ(stored().size(), 2);
}

// With no database open, Import and Export each show the same box and run nothing.
TEST_F(ImportExportOut, WithoutADatabaseBothCommandsSaySo) {
    t->gSig.CloseDB();
    for (MenuItemState* item : {&f.mnuDBImport, &f.mnuDBExport}) {
        t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must first select a database."), mb::Critical,
                               QStringLiteral("No Database Loaded"));
        item->press();
    }
    EXPECT_TRUE(t.dialogs.done());
}

// Run as the unprivileged user "nobody": root reads and writes whatever the permission bits say.
TEST(ImportExportChild, DISABLED_UnreadableSourcesAndUnwritableTargetsAreRefused) {
    TestApp t;
    const QString active = t.path(QStringLiteral("active.mdb"));
    makeTaglineFile(active, {QStringLiteral("Alpha")});
    t->gSig.OpenDB(active);
    ASSERT_EQ(t->gSig.DBIsOpen, -1);

    const QString list = t.path(QStringLiteral("secret.txt"));
    const QString jet = t.path(QStringLiteral("secret.mdb"));
    writeFile(list, "Hidden\n");
    ASSERT_TRUE(QFile::copy(kJetDir + QStringLiteral("jet4-sample.mdb"), jet));
    for (const QString& source : {list, jet}) {
        // Leaving only the owner's write bit makes each source unreadable to its owner.
        ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::WriteOwner));
        t.dialogs.expectMsgBox(QStringLiteral("The taglines could not be imported.\r\nThe file ") + source +
                                   QStringLiteral(" cannot be read.\r\nNo tagline was added."),
                               mb::Critical, QStringLiteral("Pemlyn Import Error #70"));
        EXPECT_EQ(ImportIntoOpenDatabase(*t, source).outcome, ImportOutcome::Failed);
    }

    const QString readOnly = t.path(QStringLiteral("kept.txt"));
    writeFile(readOnly, "Kept\r\n");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    const QString closedFolder = t.path(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkdir(closedFolder));
    // Read and search bits without write let the folder be listed but not receive a new file.
    ASSERT_TRUE(QFile::setPermissions(closedFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    for (const QString& target : {readOnly, closedFolder + QStringLiteral("/out.txt")}) {
        t.dialogs.expectMsgBox(QStringLiteral("The taglines could not be written to ") + target +
                                   QStringLiteral(".\r\nThe file or its folder may not be written."),
                               mb::Critical, QStringLiteral("Pemlyn Export Error #70"));
        EXPECT_FALSE(ExportToFile(*t, target, TaglineFileKind::TextList, ExportOrder::ByText));
    }
    EXPECT_TRUE(t.dialogs.done());
    QFile kept(readOnly);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The refused export must not have touched the read-only file's contents.
    EXPECT_EQ(kept.readAll(), QByteArray("Kept\r\n"));
    EXPECT_EQ(QDir(closedFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Runs the disabled test above in a child process and passes only if it passed there, showing the
// child's output on failure.
TEST(ImportExportAsUser, UnreadableSourcesAndUnwritableTargetsAreRefused) {
    const ChildOutcome child =
        RunChildTest("ImportExportChild.DISABLED_UnreadableSourcesAndUnwritableTargetsAreRefused", {}, true);
    EXPECT_TRUE(child.passed()) << child.output;
}

// The sayings of a fortune file as its strfile index finds them: the text between two offsets, the
// separating line cut off, and the lines joined the way a tagline must be one line.
QStringList sayingsByIndex(const QString& textFile) {
    // Reads the strfile index and the text it indexes, both whole, failing the test if either
    // cannot be opened.
    QFile dat(textFile + QStringLiteral(".dat"));
    QFile text(textFile);
    if (!dat.open(QIODevice::ReadOnly) || !text.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << textFile.toStdString();
        return {};
    }
    const QByteArray index = dat.readAll();
    const QByteArray bytes = text.readAll();
    // Reads a big-endian unsigned 32-bit number at a byte offset: the bytes 00 00 01 2C give 300.
    const auto number = [&](qsizetype at) {
        const auto* p = reinterpret_cast<const unsigned char*>(index.constData()) + at;
        return qsizetype((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) |
                         quint32(p[3]));
    };
    // The number of sayings is read at byte 4 and the offsets start at byte 24; saying i runs from
    // offset i up to offset i + 1.
    const qsizetype count = number(4);
    QStringList sayings;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype from = number(24 + 4 * i);
        const qsizetype to = number(24 + 4 * (i + 1));
        QByteArray saying = bytes.mid(from, to - from);
        // Each stretch ends with the "%" separator line, which is cut off before the text is
        // split.
        if (saying.endsWith("%\n")) {
            saying.chop(2);
        }
        QStringList lines = QString::fromUtf8(saying).split(u'\n');
        // Blank lines at the end and then at the start are dropped, so a saying of only blank
        // lines yields an empty string.
        while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) {
            lines.removeLast();
        }
        while (!lines.isEmpty() && lines.front().trimmed().isEmpty()) {
            lines.removeFirst();
        }
        QStringList parts;
        for (qsizetype k = 0; k < lines.size(); ++k) {
            QString line = lines[k];
            // Leading blanks go from every line but the first and trailing blanks from every line
            // but the last, so "  a \n\tb" becomes "  a b".
            while (k > 0 && (line.startsWith(u' ') || line.startsWith(u'\t'))) {
                line.remove(0, 1);
            }
            while (k + 1 < lines.size() && (line.endsWith(u' ') || line.endsWith(u'\t'))) {
                line.chop(1);
            }
            if (!line.isEmpty()) {
                parts << line;
            }
        }
        // Lines left empty were skipped above, so the pieces join with exactly one space.
        sayings << parts.join(u' ');
    }
    return sayings;
}

// Imports three installed fortune files, checks which sayings are kept, then exports each database
// as both kinds and imports it again into an empty one.
TEST_F(ImportExportOut, DebiansFortunesMinImportOnceEachAndComeBackTheSame) {
    const QStringList files{QStringLiteral("fortunes"), QStringLiteral("literature"),
                            QStringLiteral("riddles")};
    if (!QFileInfo::exists(kFortunesDir + files[0])) {
        GTEST_SKIP() << "fortunes-min is not installed; scripts/setup.sh installs it";
    }
    long longerInAll = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString source = kFortunesDir + name;
        const QStringList sayings = sayingsByIndex(source);
        ASSERT_GT(sayings.size(), 50);
        QStringList expected;
        QSet<QString> seen;
        long longer = 0;
        // A saying over 255 characters is counted apart; of the others only the first with each
        // case-folded text is expected, the rest count as repeats.
        for (const QString& s : sayings) {
            if (s.size() > 255) {
                ++longer;
            } else if (!seen.contains(s.toCaseFolded())) {
                seen.insert(s.toCaseFolded());
                expected << s;
            }
        }
        longerInAll += longer;

        t->gSig.CloseDB();
        const QString db = t.path(name + QStringLiteral(".mdb"));
        makeTaglineFile(db, {});
        t->gSig.OpenDB(db);
        // The counts passed to summary are the kept sayings, the repeats, and the over-long ones.
        importExpecting(source, summary(expected.size(), sayings.size() - longer - expected.size(), longer));
        EXPECT_EQ(stored(), expected);

        // Out as a fortune file and as a text list, in again into empty databases: the same set.
        for (const auto kind : {TaglineFileKind::Fortune, TaglineFileKind::TextList}) {
            const QString out = t.path(
                name + (kind == TaglineFileKind::Fortune ? QStringLiteral(".out") : QStringLiteral(".txt")));
            // The export must report exactly as many taglines as were kept.
            ASSERT_EQ(ExportToFile(*t, out, kind, ExportOrder::ByText), expected.size());
            t->gSig.CloseDB();
            const QString again = t.path(name + QStringLiteral("-again.mdb"));
            // The same file name serves both kinds, so it is removed before each new database is
            // made.
            QFile::remove(again);
            makeTaglineFile(again, {});
            t->gSig.OpenDB(again);
            importExpecting(out, summary(expected.size(), 0, 0));
            EXPECT_EQ(sorted(stored()), sorted(expected));
            // Reopens the imported database so the next kind exports the same set.
            t->gSig.OpenDB(db);
        }
    }
    // At least one over-long saying must occur across the three files, so the length refusal was
    // exercised.
    EXPECT_GT(longerInAll, 0) << "the collection has sayings too long for a tagline";
}

}  // namespace
}  // namespace pemlyn::test
