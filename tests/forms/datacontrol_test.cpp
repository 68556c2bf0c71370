// The data control and the tagline list as form state, without widgets.
#include "forms/datacontrol.h"
#include "support/tagline_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pemlyn {
namespace {

// Navigator ties a bound list to a data control and counts every repositioned signal in moves, so
// a test can check both what the list shows and how often the control moved.
struct Navigator {
    DataControlState dta{QStringLiteral("dtaTagline")};
    BoundComboState list{QStringLiteral("dbcTagline"), dta};
    int moves = 0;
    Navigator() {
        // The connection is made in the constructor, before open, so moves also counts any
        // repositioned signal sent while the file is opened.
        QObject::connect(&dta, &DataControlState::repositioned, [this] { ++moves; });
    }
    // The name is set first and Refresh called after it; the tests read Recordset and the list
    // only once both have run.
    void open(const QString& path) {
        dta.setDatabaseName(path);
        dta.Refresh();
    }
};

TEST(DataControl, OnAnEmptyTableTheButtonsDoNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.mdb"));
    test::makeTaglineFile(path, {});
    Navigator n;
    n.open(path);
    ASSERT_NE(n.dta.Recordset(), nullptr);
    // Each of the four moves is called through a member pointer; on a table with no rows none may
    // throw, and the checks below need none to signal or put text in the list.
    for (auto move : {&DataControlState::MoveFirst, &DataControlState::MovePrevious,
                      &DataControlState::MoveNext, &DataControlState::MoveLast}) {
        EXPECT_NO_THROW((n.dta.*move)());
    }
    EXPECT_EQ(n.moves, 0);
    EXPECT_EQ(n.list.text(), QString());
}

TEST(DataControl, ArrowsStopOnTheFirstAndLastRecordAndTheListFollows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.mdb"));
    test::makeTaglineFile(path, {QStringLiteral("zebra"), QStringLiteral("Apple")});
    Navigator n;
    n.open(path);
    EXPECT_EQ(n.list.text(), QStringLiteral("Apple")) << "starts on the first record in text order";
    n.dta.MovePrevious();
    EXPECT_EQ(n.list.text(), QStringLiteral("Apple"));
    n.dta.MoveNext();
    n.dta.MoveNext();
    EXPECT_EQ(n.list.text(), QStringLiteral("zebra"));
    n.dta.MoveFirst();
    EXPECT_EQ(n.list.text(), QStringLiteral("Apple"));
    n.dta.MoveLast();
    EXPECT_EQ(n.list.text(), QStringLiteral("zebra"));
    // The count covers opening as well as the five move calls, including the two made at an end
    // where the list stays put.
    EXPECT_EQ(n.moves, 5);
}

}  // namespace
}  // namespace pemlyn
