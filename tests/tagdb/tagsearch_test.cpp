// Finding taglines by any part of their text: letter case and accents aside, in the list's order,
// round past either end, never across two taglines.
#include "tagdb/tagsearch.h"

#include "support/engine_support.h"
#include "support/tagline_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

TEST(TaglineSearchFold, CaseAccentsAndCompatibilityFormsFoldAway) {
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Don't PANIC", "don't panic"},
        {"Café Crème", "cafe creme"},
        {"STRASSE", "strasse"},
        {"Straße", "strasse"},
        {"Ångström", "angstrom"},
        {"ﬁne ﬂour", "fine flour"},  // ligatures taken apart
        {"ＡＢＣ", "abc"},           // full-width letters
        {"İstanbul", "istanbul"},
        {"Ελληνικά", "ελληνικα"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TaglineSearch::Fold(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
    }
}

class TaglineSearchTest : public ::testing::Test {
  protected:
    // The rows as the list shows them: in text order.
    void open(const QStringList& texts) {
        const QString path = dir.filePath(QStringLiteral("tags%1.mdb").arg(++files));
        makeTaglineFile(path, texts);
        tags = openTaglines(path);
        search = std::make_unique<TaglineSearch>(*tags.rs);
    }
    QString row(int r) { return tags.rs->ReadRows(r, 1).at(0).text; }

    QTemporaryDir dir;
    int files = 0;
    OpenTaglines tags;
    std::unique_ptr<TaglineSearch> search;
};

TEST_F(TaglineSearchTest, FindsAnyPartOfATaglineInTheListsOrder) {
    // Stored out of order; rows 0..4 are alpha, Bravo café, charlie, Delta CAFE, echo.
    open({QStringLiteral("echo"), QStringLiteral("Delta CAFE"), QStringLiteral("alpha"),
          QStringLiteral("charlie"), QStringLiteral("Bravo café")});
    ASSERT_EQ(search->count(), 5);
    ASSERT_EQ(row(1), QStringLiteral("Bravo café"));
    const struct {
        const char* text;
        int from;
        bool forward;
        int found;
        bool wrapped;
    } cases[] = {
        {"Café", 0, true, 1, false},   // accents and case aside
        {"cafe", 2, true, 3, false},   // from a row on
        {"CAFÉ", 3, true, 3, false},   // the row itself counts
        {"cafe", 4, true, 1, true},    // round past the end
        {"cafe", 2, false, 1, false},  // backwards
        {"cafe", 0, false, 3, true},   // round past the start
        {"lph", 4, true, 0, true},     // inside a word
        {"ha", 0, true, 0, false},     // "alpha" holds it
        {"ha", 1, true, 2, false},     // "charlie"
        {"aB", 0, true, -1, false},    // never across two taglines: "alpha" + "Bravo"
        {"zulu", 0, true, -1, false}, {"zulu", 3, false, -1, false},
        {"", 0, true, -1, false},     {"o", 99, true, 4, false},  // a row out of range is the nearest
        {"o", -5, false, 4, true},
    };
    for (const auto& c : cases) {
        bool wrapped = !c.wrapped;
        EXPECT_EQ(search->Find(QString::fromUtf8(c.text), c.from, c.forward, &wrapped), c.found)
            << c.text << " from " << c.from;
        EXPECT_EQ(wrapped, c.wrapped) << c.text << " from " << c.from;
    }
}

TEST_F(TaglineSearchTest, AnEmptyTableFindsNothingAndMultiLineTaglinesAreSearchedWhole) {
    open({});
    EXPECT_EQ(search->count(), 0);
    EXPECT_EQ(search->Find(QStringLiteral("a"), 0, true), -1);
    open({QStringLiteral("First line\r\nsecond LINE"), QStringLiteral("Other")});
    EXPECT_EQ(search->Find(QStringLiteral("second line"), 1, true), 0);
    EXPECT_EQ(search->Find(QStringLiteral("line"), 0, false), 0);
}

TEST_F(TaglineSearchTest, ReadsTheTableAsItWasWhenBuilt) {
    open({QStringLiteral("one"), QStringLiteral("two")});
    tags.rs->AddText(QStringLiteral("TagText"), QStringLiteral("three"));
    EXPECT_EQ(search->Find(QStringLiteral("three"), 0, true), -1);
    EXPECT_EQ(TaglineSearch(*tags.rs).Find(QStringLiteral("three"), 0, true), 1);
}

}  // namespace
}  // namespace pemlyn::test
