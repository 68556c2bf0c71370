/*
 * Checks that SplitPath cuts a path into drive, directory, base name, extension and leaf name, and
 * returns the whole input unchanged as FullPath. Two parameterised tables pin exact parts for
 * backslash paths and for "/" paths, including mixes of both. A property test then runs every
 * string of up to six characters over the characters that steer the split. For each one it asserts
 * that the parts join back into the input and keep their own rules, using lastSeparator to find
 * the last separator.
 */
#include "state/pathtools.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace pemlyn {
namespace {

// One expected result per part. char16_t literals let a row hold characters outside ASCII without
// any encoding step.
struct SplitCase {
    const char16_t* input;
    const char16_t* drive;
    const char16_t* directory;
    const char16_t* baseName;
    const char16_t* extension;
    const char16_t* leafName;
};

class SplitPathTable : public ::testing::TestWithParam<SplitCase> {};

// The copy in before checks that SplitPath leaves the caller's string as it was, beyond returning
// it as FullPath.
TEST_P(SplitPathTable, CutsThePathIntoItsParts) {
    const SplitCase& c = GetParam();
    const QString input = QString::fromUtf16(c.input);
    const QString before = input;
    const PathParts parts = SplitPath(input);
    EXPECT_EQ(parts.Drive, QString::fromUtf16(c.drive));
    EXPECT_EQ(parts.Directory, QString::fromUtf16(c.directory));
    EXPECT_EQ(parts.BaseName, QString::fromUtf16(c.baseName));
    EXPECT_EQ(parts.Extension, QString::fromUtf16(c.extension));
    EXPECT_EQ(parts.LeafName, QString::fromUtf16(c.leafName));
    EXPECT_EQ(parts.FullPath, input);
    EXPECT_EQ(input, before);
}

// The extension runs from the last dot of the last name: "file.tar.gz" gives base "file.tar" and
// ".gz". A leading dot makes the whole name the extension: ".profile" has an empty base. Dots in
// directories never count, so "C:\\a.b\\c.d.e\\f" has no extension.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTable,
    ::testing::Values(
        SplitCase{u"C:\\EUDORA\\EUDORA.EXE", u"C:", u"\\EUDORA\\", u"EUDORA", u".EXE", u"EUDORA.EXE"},
        SplitCase{u"C:\\my.dir\\readme", u"C:", u"\\my.dir\\", u"readme", u"", u"readme"},
        SplitCase{u"C:\\mail\\file.tar.gz", u"C:", u"\\mail\\", u"file.tar", u".gz", u"file.tar.gz"},
        SplitCase{u"file", u"", u"", u"file", u"", u"file"},
        SplitCase{u"C:file.txt", u"C:", u"", u"file", u".txt", u"file.txt"},
        SplitCase{u"C:\\", u"C:", u"\\", u"", u"", u""},
        SplitCase{u"C:\\mail\\", u"C:", u"\\mail\\", u"", u"", u""},
        SplitCase{u".profile", u"", u"", u"", u".profile", u".profile"},
        SplitCase{u"file.", u"", u"", u"file", u".", u"file."},
        SplitCase{u"\\\\server\\share\\mail.exe", u"", u"\\\\server\\share\\", u"mail", u".exe", u"mail.exe"},
        SplitCase{u"a:", u"a:", u"", u"", u"", u""}, SplitCase{u"", u"", u"", u"", u"", u""},
        // Beyond the basic table: only the second character makes a drive, case and
        // blanks are kept, and characters outside ASCII are ordinary ones.
        SplitCase{u"1:x", u"1:", u"", u"x", u"", u"x"}, SplitCase{u"C", u"", u"", u"C", u"", u"C"},
        SplitCase{u":C\\x", u"", u":C\\", u"x", u"", u"x"},
        SplitCase{u"C:\\Program Files\\ Mail .Exe ", u"C:", u"\\Program Files\\", u" Mail ", u".Exe ",
                  u" Mail .Exe "},
        SplitCase{u"D:\\Post\u00e4mter\\\u65e5\u672c.\u00e9xe", u"D:", u"\\Post\u00e4mter\\", u"\u65e5\u672c",
                  u".\u00e9xe", u"\u65e5\u672c.\u00e9xe"},
        SplitCase{u"C:\\a.b\\c.d.e\\f", u"C:", u"\\a.b\\c.d.e\\", u"f", u"", u"f"}));

// "/" is the separator of the system the program runs on: a program chosen there splits at it too.
INSTANTIATE_TEST_SUITE_P(
    NativePaths, SplitPathTable,
    ::testing::Values(
        SplitCase{u"/usr/bin/mail", u"", u"/usr/bin/", u"mail", u"", u"mail"},
        SplitCase{u"/usr/bin/thunderbird", u"", u"/usr/bin/", u"thunderbird", u"", u"thunderbird"},
        SplitCase{u"mail/dir.x/prog", u"", u"mail/dir.x/", u"prog", u"", u"prog"},
        SplitCase{u"/opt/Mail Reader/mutt.sh", u"", u"/opt/Mail Reader/", u"mutt", u".sh", u"mutt.sh"},
        SplitCase{u"/home/jane/", u"", u"/home/jane/", u"", u"", u""},
        SplitCase{u"C:\\mail/x.y\\prog.exe", u"C:", u"\\mail/x.y\\", u"prog", u".exe", u"prog.exe"},
        SplitCase{u"/", u"", u"/", u"", u"", u""}));

// Every short text over the characters that matter: the parts always cut the input into pieces
// and obey their own rules.
// The separators: the backslash, and the system's own "/" where that is not the backslash.
const QString kSeparators = QStringLiteral("\\/");

// Returns the index of the later of the last "\\" and the last "/", or -1 when neither occurs.
// Taking the maximum matters for mixed paths such as "C:\\mail/x.y\\prog.exe", where the last
// backslash comes after the slash.
qsizetype lastSeparator(const QString& text) {
    qsizetype last = -1;
    for (QChar c : kSeparators) {
        last = std::max(last, text.lastIndexOf(c));
    }
    return last;
}

// Over 5 characters with lengths 0 to 6 this covers 1+5+25+125+625+3125+15625 = 19531 inputs, so
// edge cases such as "::", "a:." or "\\." are all reached.
TEST(SplitPath, PartsAlwaysCutTheInputIntoPieces) {
    const QString alphabet = QStringLiteral("a.\\:/");
    QStringList inputs{QString()};
    QStringList layer{QString()};
    // Each pass appends every alphabet character to every string of the previous length, so layer
    // holds exactly the strings of the current length.
    for (int length = 1; length <= 6; ++length) {
        QStringList next;
        for (const QString& prefix : layer) {
            for (QChar c : alphabet) {
                next << prefix + c;
            }
        }
        inputs << next;
        layer = next;
    }
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        const PathParts p = SplitPath(input);
        ASSERT_EQ(p.FullPath, input);
        ASSERT_EQ(p.Drive + p.Directory + p.BaseName + p.Extension, input);
        ASSERT_EQ(p.LeafName, p.BaseName + p.Extension);
        // Only a ':' in the second position makes a drive, which is then the first two characters:
        // "a:" has drive "a:", while ":a" has none.
        if (input.size() >= 2 && input.at(1) == QLatin1Char(':')) {
            ASSERT_EQ(p.Drive, input.left(2));
        } else {
            ASSERT_TRUE(p.Drive.isEmpty());
        }
        if (!p.Directory.isEmpty()) {
            ASSERT_TRUE(kSeparators.contains(p.Directory.back()));
        }
        if (!p.Extension.isEmpty()) {
            ASSERT_TRUE(p.Extension.startsWith(QLatin1Char('.')));
            ASSERT_EQ(p.Extension.count(QLatin1Char('.')), 1);
        }
        // Neither the base name nor the extension may hold a separator, which means the directory
        // always reaches the last separator.
        ASSERT_EQ(lastSeparator(p.BaseName), -1);
        ASSERT_EQ(lastSeparator(p.Extension), -1);
        // An extension exists exactly when the name after the last separator holds a dot.
        const QString afterDrive = input.mid(p.Drive.size());
        // When there is no separator, lastSeparator returns -1 and mid(0) takes all of the text
        // after the drive. For "a:a.a" that is "a.a", so an extension must be present.
        const QString name = afterDrive.mid(lastSeparator(afterDrive) + 1);
        ASSERT_EQ(p.Extension.isEmpty(), !name.contains(QLatin1Char('.')));
    }
}

}  // namespace
}  // namespace pemlyn
