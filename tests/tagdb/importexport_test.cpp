// Taglines in and out through the Database menu: text lists, fortune files, legacy Jet databases and
// our own databases, into the open database, with scripted dialogs on real files.
#include "importexport_support.h"

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// The import item is pressed with only the open dialog scripted. The script copies the dialog's
// settings and sets no file name, and the last check shows that the two fixture taglines are all
// the database holds.
TEST_F(ImportExport, TheMenuItemsComeAfterASeparatorAndTheImportDialogAsksForAnExistingFile) {
    // Collects the item names in menu order, so the import item's neighbours can be checked by
    // position.
    const QStringList names = [&] {
        QStringList n;
        for (const MenuItemState* item : f.mnuDB.items()) {
            n << item->name();
        }
        return n;
    }();
    const qsizetype at = names.indexOf(QStringLiteral("mnuDBImport"));
    // A value above 0 proves the item exists, since indexOf gives -1 when it is missing. It also
    // keeps items()[at - 1] in range.
    ASSERT_GT(at, 0);
    EXPECT_EQ(f.mnuDB.items()[at - 1]->caption(), QStringLiteral("-"));
    // value() gives an empty string past the end, so a missing export item fails here instead of
    // reading out of range.
    EXPECT_EQ(names.value(at + 1), QStringLiteral("mnuDBExport"));
    EXPECT_EQ(f.mnuDBImport.caption(), QStringLiteral("Import Taglines"));
    EXPECT_EQ(f.mnuDBExport.caption(), QStringLiteral("Export Taglines"));

    CommonDialogState seen;
    // Captures by reference and copies the state the code prepared before the dialog opens, so the
    // title, start folder and flags can be compared after the press.
    t.dialogs.expectShowOpen([&](CommonDialogState& d) { seen = d; });
    f.mnuDBImport.press();
    EXPECT_EQ(seen.DialogTitle, QStringLiteral("Import Taglines From"));
    EXPECT_EQ(seen.InitDir, t->programDir);
    EXPECT_TRUE(seen.Flags & 0x1000);  // OFN_FILEMUSTEXIST
    EXPECT_EQ(stored(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
}

// Worked count for summary(5, 2, 3). Added: the leading-blanks line, "Café", "Tab\there", the
// 255-character line and the last line, which has no break, for 5. Duplicates: "alpha", which
// matches the stored "Alpha", and "CAFÉ", which matches "Café" from earlier in this file, for 2.
// Unusable: the empty line, the blanks-only line and the 256-character line, for 3. A lone "\r"
// also ends a line.
TEST_F(ImportExport, ATextListAddsEachNewLineAndCountsWhatItSkips) {
    // 255 bytes is still stored and 256 counts as too long, which pins the length limit between
    // the two.
    const QByteArray longest(255, 'x');
    const QByteArray tooLong(256, 'y');
    // Windows-1252 (the file is no UTF-8): "Café", and the same word in capitals, a duplicate.
    const QString path = file(QStringLiteral("list.txt"),
                              "  Leading blanks stay\r\n"
                              "Caf\xe9\r\n"
                              "alpha\n"  // stored already, other case
                              "\n"       // empty
                              "   \r\n"  // only blanks
                              "Tab\there\r" +
                                  longest + "\n" + tooLong + "\n" +
                                  "CAF\xc9\n"
                                  "Last line without a break");
    importExpecting(path, summary(5, 2, 3));
    // New rows follow the two fixture rows in file order. Leading blanks and the inner tab are
    // kept as they are.
    EXPECT_EQ(stored(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                     QStringLiteral("  Leading blanks stay"), QStringLiteral("Caf\u00e9"),
                                     QStringLiteral("Tab\there"), QString::fromLatin1(longest),
                                     QStringLiteral("Last line without a break")}));
    // The new taglines show in the list at once.
    f.dbcTagline.setText(QStringLiteral("Last line without a break"));
    EXPECT_EQ(f.dbcTagline.text(), QStringLiteral("Last line without a break"));
}

// The leading bytes are the UTF-8 byte order mark. The expected first tagline starts at "G", so
// the mark must not end up in the text.
TEST_F(ImportExport, AUtf8TextListKeepsItsCharacters) {
    const QString path = file(QStringLiteral("utf8.txt"),
                              "\xef\xbb\xbf"
                              "Gr\xc3\xbc\xc3\x9f Gott\r\n\xe2\x80\x9cQuoted\xe2\x80\x9d \xe2\x82\xac 5\r\n");
    // Two lines with "\r\n" breaks and a final break give two taglines and no empty third one.
    importExpecting(path, summary(2, 0, 0));
    EXPECT_EQ(stored().mid(2), QStringList({QStringLiteral("Gr\u00fc\u00df Gott"),
                                            QStringLiteral("\u201cQuoted\u201d \u20ac 5")}));
}

// Worked count for summary(3, 1, 1). The saying between the two adjacent "%" lines is empty and
// unusable. "one LINE" is a duplicate of "One line". The final "%" opens no further saying. Inner
// blank lines, tabs and trailing spaces collapse to single blanks.
TEST_F(ImportExport, AFortuneFileJoinsTheLinesOfASayingWithSingleBlanks) {
    const QString path = file(QStringLiteral("sayings"),
                              "First saying,\n"
                              "   on two lines.\n"
                              "%\n"
                              "One line\n"
                              "%\n"
                              "%\n"  // an empty saying
                              "A poem\n"
                              "\n"
                              "\twith a gap   \n"
                              "\t\t-- Someone\n"
                              "%\n"
                              "one LINE\n"  // a duplicate of the second
                              "%\n");
    importExpecting(path, summary(3, 1, 1));
    EXPECT_EQ(stored().mid(2),
              QStringList({QStringLiteral("First saying, on two lines."), QStringLiteral("One line"),
                           QStringLiteral("A poem with a gap -- Someone")}));
}

// strfile -c sets '#' as the delimiter and writes path + ".dat". The importer is handed the index
// file, so it must find the text beside it and take '#' from the index instead of '%'.
TEST_F(ImportExport, AFortuneFileCanBeChosenByItsIndexAndAnIndexGivesTheDelimiter) {
    const QString strfile = QStandardPaths::findExecutable(
        QStringLiteral("strfile"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    // GTEST_SKIP ends the test here, so it reports as skipped, not failed, where strfile is
    // absent.
    if (strfile.isEmpty()) {
        GTEST_SKIP() << "strfile (fortune-mod) is not installed; scripts/setup.sh installs it";
    }
    const QString path = file(QStringLiteral("hashes"), "Hash one\n#\nHash\ntwo\n#\n");
    // QProcess::execute returns the program's exit code, and 0 means the index was written.
    ASSERT_EQ(
        QProcess::execute(strfile, {QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("#"), path}),
        0);
    importExpecting(path + QStringLiteral(".dat"), summary(2, 0, 0));
    EXPECT_EQ(stored().mid(2), QStringList({QStringLiteral("Hash one"), QStringLiteral("Hash two")}));
}

// Worked count for summary(2, 1, 0). "Gamma" and "Delta" are added, and "BETA" matches the stored
// "Beta" regardless of case.
TEST_F(ImportExport, OurOwnDatabaseIsASourceTooButNotTheOneInUse) {
    const QString other = t.path(QStringLiteral("other.mdb"));
    makeTaglineFile(other, {QStringLiteral("Gamma"), QStringLiteral("BETA"), QStringLiteral("Delta")});
    importExpecting(other, summary(2, 1, 0));
    EXPECT_EQ(stored(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                                     QStringLiteral("Delta")}));

    // Choosing the open file is refused before any progress box, so no progress is scripted and
    // the count stays at 4.
    chooseForImport(active);
    t.dialogs.expectMsgBox(QStringLiteral("The database ") + active +
                               QStringLiteral(" is the one in use: its taglines are all there already."),
                           mb::Exclamation, kImportTitle);
    f.mnuDBImport.press();
    EXPECT_EQ(stored().size(), 4);
}

// 2000 one-line taglines, so a cancel at 1000 falls in the middle of the run.
TEST_F(ImportExport, ACancelledImportAddsNothing) {
    QByteArray lines;
    for (int i = 0; i < 2000; ++i) {
        lines += "Line " + QByteArray::number(i) + "\n";
    }
    const QString path = file(QStringLiteral("long.txt"), lines);
    const bool timerWasOn = f.tmrMain.enabled();
    chooseForImport(path);
    t.dialogs.expectProgress(kImportTitle, 1000);  // half-way, with rows already written
    t.dialogs.expectMsgBox(QStringLiteral("The import was cancelled.\r\nNo tagline was added."),
                           mb::Information, kImportTitle);
    f.mnuDBImport.press();
    EXPECT_TRUE(t.dialogs.done());
    // Rows written before the cancel must not remain, so the database holds only the fixture pair
    // again.
    EXPECT_EQ(stored(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // The main timer must end in the state it had before the import, whatever the cancel path did.
    EXPECT_EQ(f.tmrMain.enabled(), timerWasOn);
    // The progress went up to the cancel, never beyond its total.
    ASSERT_FALSE(t.dialogs.progressReports().empty());
    // Each progress report is a (done, total) pair. The last one must show the full total of 2000
    // and a done count between the cancel point and that total.
    EXPECT_EQ(t.dialogs.progressReports().back().second, 2000);
    EXPECT_GE(t.dialogs.progressReports().back().first, 1000);
    EXPECT_LT(t.dialogs.progressReports().back().first, 2000);

    // The database takes the next import as usual.
    importExpecting(path, summary(2000, 0, 0));
    // summary(2000, 0, 0) rules out leftovers from the cancelled run: any row kept from it would
    // now count as a duplicate.
    EXPECT_EQ(stored().size(), 2002);
}

TEST_F(ImportExport, BadSourcesShowAClearBoxAndAddNothing) {
    // The fixture must be readable, and the size check below guards every cut made from it.
    const QByteArray jet4 = [] {
        QFile fixture(kJetDir + QStringLiteral("jet4-sample.mdb"));
        return fixture.open(QIODevice::ReadOnly) ? fixture.readAll() : QByteArray();
    }();
    // More than four 4096-byte pages are required, so the half-file, three-page and scrambled
    // cases each differ from the whole file.
    ASSERT_GT(jet4.size(), 4096 * 4);
    QByteArray scrambled = jet4;
    for (qsizetype i = 4096; i < scrambled.size(); ++i) {
        // A fixed formula, so every run scrambles the file the same way, while the first page
        // stays intact.
        scrambled[i] = char((i * 7919) % 251);  // every page after the header is garbage
    }
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) {
        // i = 0 gives a NUL byte, and the values run through control bytes, so the file cannot
        // pass as text.
        binary += char((i * 31) % 256);
    }
    // Builds the box text and its title. The error number appears only in the title.
    const auto failure = [](int number, const QString& reason) {
        return std::make_pair(QStringLiteral("The taglines could not be imported.\r\n") + reason +
                                  QStringLiteral("\r\nNo tagline was added."),
                              QStringLiteral("Pemlyn Import Error #%1").arg(number));
    };
    struct Case {
        QString name;
        QByteArray bytes;
        QString text;
        int style;
        QString title;
    };
    std::vector<Case> cases;
    const auto add = [&](const QString& name, const QByteArray& bytes, int number, const QString& reason) {
        const QString path = t.path(name);
        // reason.arg(path) puts the full path into the message. The case keeps only the name,
        // because file() below rebuilds the same path from it.
        const auto [text, title] = failure(number, reason.arg(path));
        cases.push_back({name, bytes, text, mb::Critical, title});
    };
    const QString damaged = QStringLiteral("The file %1 is damaged or is not a database that can be read.");
    add(QStringLiteral("truncated.mdb"), jet4.left(jet4.size() / 2 + 1000), 3343, damaged);
    add(QStringLiteral("header-only.mdb"), jet4.left(0x20), 3343, damaged);
    add(QStringLiteral("cut-at-a-page.mdb"), jet4.left(4096 * 3), 3343, damaged);
    add(QStringLiteral("scrambled.mdb"), scrambled, 3343, damaged);
    add(QStringLiteral("binary.txt"), binary, 75,
        QStringLiteral("The file %1 is not a text file and was not read."));
    // The explicit length 29 keeps the embedded NUL: 16 bytes before it, 1 for it and 12 after it.
    // Without the length, the array would stop at the NUL.
    add(QStringLiteral("nul.txt"), QByteArray("Looks like text\n\0 but is not\n", 29), 75,
        QStringLiteral("The file %1 is not a text file and was not read."));
    // These three files are readable but hold no taglines: an empty file, one empty line, and a
    // fortune file of separators only. They get an exclamation box under the import title, not a
    // numbered error box.
    for (const char* name : {"empty.txt", "blank-lines.txt", "separators-only"}) {
        const QByteArray bytes = QByteArray(name) == "empty.txt"         ? QByteArray()
                                 : QByteArray(name) == "blank-lines.txt" ? QByteArray("\n")
                                                                         : QByteArray("%\n%\n");
        const QString path = t.path(QString::fromLatin1(name));
        cases.push_back({QString::fromLatin1(name), bytes,
                         QStringLiteral("The file ") + path +
                             QStringLiteral(" holds no taglines.\r\nNo tagline was added."),
                         mb::Exclamation, kImportTitle});
    }
    // Each case scripts its own box and presses the menu once. After each one the database must
    // still hold only the fixture pair, and SCOPED_TRACE names the case that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = file(c.name, c.bytes);
        chooseForImport(path);
        t.dialogs.expectMsgBox(c.text, c.style, c.title);
        f.mnuDBImport.press();
        EXPECT_TRUE(t.dialogs.done());
        EXPECT_EQ(stored(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    }
}

// Neither failure shows a progress box, so the two are checked back to back with one done() at the
// end.
TEST_F(ImportExport, AMissingFileAndALegacyDatabaseWithoutTextColumnsAreReported) {
    const QString missing = t.path(QStringLiteral("gone.txt"));
    chooseForImport(missing);
    t.dialogs.expectMsgBox(QStringLiteral("The taglines could not be imported.\r\nThe file ") + missing +
                               QStringLiteral(" does not exist.\r\nNo tagline was added."),
                           mb::Critical, QStringLiteral("Pemlyn Import Error #53"));
    f.mnuDBImport.press();

    const QString empty = jetCopy(QStringLiteral("jet4-empty.mdb"));
    chooseForImport(empty);
    t.dialogs.expectMsgBox(QStringLiteral("The taglines could not be imported.\r\nThe database ") + empty +
                               QStringLiteral(" holds no table with a text column.\r\nNo tagline was added."),
                           mb::Critical, QStringLiteral("Pemlyn Import Error #3011"));
    f.mnuDBImport.press();
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_EQ(stored().size(), 2);
}

// The text columns of the Jet fixtures, as the user is offered them.
const QStringList kFixtureColumns = [] {
    // Entries are "table: column" in the order JetTextColumns returns them. Table2 contributes 89
    // text columns, so index size() - 2 is "Table3: b" and the last entry is "Table4: name".
    QStringList items{QStringLiteral("Table1: A"), QStringLiteral("Table1: B")};
    for (int i = 1; i <= 89; ++i) {
        items << QStringLiteral("Table2: column%1").arg(i);
    }
    items << QStringLiteral("Table3: b") << QStringLiteral("Table4: name");
    return items;
}();

// Both Jet versions run the same four rounds against fresh copies.
TEST_F(ImportExport, ALegacyDatabaseWithoutATaglinesTableLetsTheUserPickATextColumn) {
    for (const char* name : {"jet3-sample.mdb", "jet4-sample.mdb"}) {
        SCOPED_TRACE(name);
        const QString legacy = jetCopy(QString::fromLatin1(name));
        const FileFingerprint before = fingerprint(legacy);
        const QString prompt = QStringLiteral("The database ") + QString::fromLatin1(name) +
                               QStringLiteral(
                                   " has no table \"Taglines\" with a field \"TagText\".\r\n"
                                   "Choose the table and the column that hold the taglines:");

        // Cancelled: nothing added, nothing more shown.
        chooseForImport(legacy);
        // A choice answer of -1 is the cancelled pick, and no further box is scripted.
        t.dialogs.expectChoice(kImportTitle, kFixtureColumns, -1);
        f.mnuDBImport.press();
        EXPECT_EQ(stored().size(), 2);

        chooseForImport(legacy);
        // Index 1 is "Table1: B", whose rows are "b" and "hijklmnop". The list is sorted before
        // comparing, so the row order is not fixed.
        t.dialogs.expectChoice(kImportTitle, kFixtureColumns, 1);  // Table1: B
        t.dialogs.expectProgress(kImportTitle);
        t.dialogs.expectMsgBox(summary(2, 0, 0), mb::Information, kImportTitle);
        f.mnuDBImport.press();
        EXPECT_TRUE(t.dialogs.done());
        EXPECT_EQ(sorted(stored().mid(2)), QStringList({QStringLiteral("b"), QStringLiteral("hijklmnop")}));
        // Counted back from the summary box, the entry three from the end is expected to carry the
        // prompt. The prompt names the file without its folder.
        EXPECT_EQ(t.dialogs.shown()[t.dialogs.shown().size() - 3].text, prompt);

        // The other column of the same table.
        chooseForImport(legacy);
        // "Table1: A" yields "a" and "abcdefg", neither of which matches the rows already added,
        // hence summary(2, 0, 0).
        t.dialogs.expectChoice(kImportTitle, kFixtureColumns, 0);  // Table1: A
        t.dialogs.expectProgress(kImportTitle);
        t.dialogs.expectMsgBox(summary(2, 0, 0), mb::Information, kImportTitle);
        f.mnuDBImport.press();
        // Table3 holds no rows.
        chooseForImport(legacy);
        t.dialogs.expectChoice(kImportTitle, kFixtureColumns, static_cast<int>(kFixtureColumns.size()) - 2);
        t.dialogs.expectMsgBox(QStringLiteral("The file ") + legacy +
                                   QStringLiteral(" holds no taglines.\r\nNo tagline was added."),
                               mb::Exclamation, kImportTitle);
        f.mnuDBImport.press();
        EXPECT_TRUE(t.dialogs.done());

        // The fingerprint taken before the four rounds must be unchanged, so reading never wrote
        // to the legacy copy.
        EXPECT_EQ(fingerprint(legacy), before) << "the legacy file was changed";
        // Back to the two of the fixture for the next file.
        t->gSig.CloseDB();
        QFile::remove(active);
        makeTaglineFile(active, {QStringLiteral("Alpha"), QStringLiteral("Beta")});
        t->gSig.OpenDB(active);
    }
}

// The match needs table "Taglines" and column "TagText", both ignoring case. columns[0] has the
// right column in the wrong table, and columns[2] the right table with the wrong column.
TEST(JetColumns, TheTaglineColumnIsFoundInAnyLetterCase) {
    const std::vector<JetColumn> columns{{QStringLiteral("Other"), QStringLiteral("TagText")},
                                         {QStringLiteral("TAGLINES"), QStringLiteral("tagtext")},
                                         {QStringLiteral("Taglines"), QStringLiteral("Note")}};
    const JetColumn* found = FindTaglineColumn(columns);
    ASSERT_NE(found, nullptr);
    // The result points into the given vector, at its matching element.
    EXPECT_EQ(found, &columns[1]);
    // The braced lists build temporaries, and only the null result is compared.
    EXPECT_EQ(FindTaglineColumn({columns[0], columns[2]}), nullptr);
    EXPECT_EQ(FindTaglineColumn({}), nullptr);
}

// The fixtures are read in place from kJetDir, with no copy made, since these calls only read.
TEST(JetColumns, TheFixturesReadAsMdbtoolsShowsThem) {
    for (const char* name : {"jet3-sample.mdb", "jet4-sample.mdb"}) {
        SCOPED_TRACE(name);
        const QString path = kJetDir + QString::fromLatin1(name);
        const std::vector<JetColumn> columns = JetTextColumns(path);
        QStringList items;
        for (const JetColumn& c : columns) {
            items << c.table + QStringLiteral(": ") + c.column;
        }
        EXPECT_EQ(items, kFixtureColumns);
        // The lower-case "table1"/"a" still finds "Table1: A", so the lookup ignores letter case.
        EXPECT_EQ(sorted(ReadJetColumn(path, {QStringLiteral("table1"), QStringLiteral("a")})),
                  QStringList({QStringLiteral("a"), QStringLiteral("abcdefg")}));
        // errorOf runs the call and yields the error number it raised. Both a non-text column and
        // an unknown table give 3265.
        EXPECT_EQ(errorOf([&] {
                      ReadJetColumn(path, {QStringLiteral("Table1"), QStringLiteral("C")});
                  }),
                  3265);  // a number column is no text column
        EXPECT_EQ(errorOf([&] {
                      ReadJetColumn(path, {QStringLiteral("Nowhere"), QStringLiteral("A")});
                  }),
                  3265);
    }
}

// Four rounds of Select DB on a legacy file: declined, cancelled during progress, an empty column,
// and accepted.
TEST_F(ImportExport, SelectDbOnALegacyFileOffersANewDatabaseAndLeavesTheLegacyFileAlone) {
    const QString legacy = jetCopy(QStringLiteral("jet4-sample.mdb"));
    const FileFingerprint before = fingerprint(legacy);
    const QString target = t.path(QStringLiteral("jet4-sample.mdb"));
    // The copy lies in the program directory itself: the new database gets a name of its own.
    const QString expected = t.path(QStringLiteral("jet4-sample (2).mdb"));
    const QString question = legacy +
                             QStringLiteral(
                                 " is an old Jet (Access) database, which Pemlyn cannot use as it is.\r\n"
                                 "Import its taglines into the new database ") +
                             expected + QStringLiteral("? The old file stays as it is.");
    // jetCopy places the copy in the same folder where the new database would go. Because that
    // name is taken, the expected name gets " (2)".
    ASSERT_EQ(target, legacy);

    // Declined: nothing changes.
    t.dialogs.expectShowOpen([&](CommonDialogState& d) { d.FileName = legacy; });
    t.dialogs.expectMsgBox(question, mb::OkCancel + mb::Question,
                           QStringLiteral("Select the Database to Use"), mb::Cancel);
    f.mnuDBSelect.press();
    EXPECT_EQ(t->gSig.DBFileName, active);
    EXPECT_FALSE(QFileInfo::exists(expected));

    // The column chosen, then cancelled in the progress: no new file, the active one stays.
    t.dialogs.expectShowOpen([&](CommonDialogState& d) { d.FileName = legacy; });
    t.dialogs.expectMsgBox(question, mb::OkCancel + mb::Question,
                           QStringLiteral("Select the Database to Use"));
    t.dialogs.expectChoice(kImportTitle, kFixtureColumns, 1);
    // The progress is cancelled before any row is stored, so no new file may remain and the old
    // database stays open.
    t.dialogs.expectProgress(kImportTitle, 0);
    t.dialogs.expectMsgBox(
        QStringLiteral("The import was cancelled.\r\nThe database in use stays as it was."), mb::Information,
        kImportTitle);
    f.mnuDBSelect.press();
    EXPECT_EQ(t->gSig.DBFileName, active);
    EXPECT_EQ(t->gSig.DBIsOpen, -1);
    EXPECT_FALSE(QFileInfo::exists(expected));

    // A column without taglines: said, and no new file.
    t.dialogs.expectShowOpen([&](CommonDialogState& d) { d.FileName = legacy; });
    t.dialogs.expectMsgBox(question, mb::OkCancel + mb::Question,
                           QStringLiteral("Select the Database to Use"));
    // "Table3: b" has no rows, so the box says the database in use is unchanged.
    t.dialogs.expectChoice(kImportTitle, kFixtureColumns, static_cast<int>(kFixtureColumns.size()) - 2);
    t.dialogs.expectMsgBox(QStringLiteral("The file ") + legacy +
                               QStringLiteral(" holds no taglines.\r\nThe database in use stays as it was."),
                           mb::Exclamation, kImportTitle);
    f.mnuDBSelect.press();
    EXPECT_EQ(t->gSig.DBFileName, active);
    EXPECT_FALSE(QFileInfo::exists(expected));

    // Accepted: the new database holds the column's taglines and is the active one.
    t.dialogs.expectShowOpen([&](CommonDialogState& d) { d.FileName = legacy; });
    t.dialogs.expectMsgBox(question, mb::OkCancel + mb::Question,
                           QStringLiteral("Select the Database to Use"));
    t.dialogs.expectChoice(kImportTitle, kFixtureColumns, 1);
    t.dialogs.expectProgress(kImportTitle);
    t.dialogs.expectMsgBox(summary(2, 0, 0), mb::Information, kImportTitle);
    f.mnuDBSelect.press();
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_EQ(t->gSig.DBIsOpen, -1);
    EXPECT_EQ(t->gSig.DBFileName, expected);
    // The status bar's third panel shows "DB =" followed by two blanks and the new path.
    EXPECT_EQ(f.sbTop.panel(2), QStringLiteral("DB =  ") + expected);
    // The new database holds only the chosen column's rows, with none of the fixture pair.
    EXPECT_EQ(sorted(stored()), QStringList({QStringLiteral("b"), QStringLiteral("hijklmnop")}));
    EXPECT_EQ(fingerprint(legacy), before) << "the legacy file was changed";
}

}  // namespace
}  // namespace pemlyn::test
