// The tagline database in the real sqlite3 shell: with the extension pemlyn_sqlite loaded, every
// statement that needs our collation works there, and a .dump read back gives a file we open.
#include "support/engine_support.h"

#include "engine/engine.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace pemlyn::test {
namespace {

using namespace pemlyn::engine;

const QString kExtension = QStringLiteral(PEMLYN_BUILD_DIR "/pemlyn_sqlite");

struct Shell {
    int exitCode = -1;
    QString out;
    QString err;
};

// The sqlite3 shell on `file`, with the extension loaded first unless told otherwise; `input` is
// what a user types.
Shell sqlite3(const QString& file, const QString& input, bool load = true) {
    QProcess process;
    QStringList arguments{QStringLiteral("-batch"), QStringLiteral("-bail")};
    if (load) {
        arguments << QStringLiteral("-cmd") << QStringLiteral(".load ") + kExtension;
    }
    arguments << file;
    process.start(QStringLiteral("sqlite3"), arguments);
    EXPECT_TRUE(process.waitForStarted(10000)) << "the sqlite3 shell (Debian package sqlite3) is needed";
    process.write(input.toUtf8());
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList lines(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}

QStringList stored(const QString& file) {
    EXPECT_EQ(RawDb(file, true).one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    auto t = openTaglines(file);
    EXPECT_EQ(errorOf([&] { t.rs->CheckOrder(); }), 0);
    QStringList texts;
    t.rs->setIndex(QStringLiteral("RecordID"));
    for (const Row& row : t.rs->ReadRows(0, 1000)) {
        texts << QString::number(row.id) + u'|' + row.text;
    }
    return texts;
}

class SqliteShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        makeTaglineFile(file, {QStringLiteral("banana"), QStringLiteral("Äpfel und Birnen"),
                               QStringLiteral("apple"), QStringLiteral("Cherry"), QStringLiteral("date")});
    }
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("Pemlyn32.mdb"));
};

// The statements that failed without the collation, one by one, as a user types them.
TEST_F(SqliteShellTest, EveryStatementRunsWithTheExtension) {
    struct Case {
        const char* sql;
        const char* out;  // what the shell prints
    };
    // clang-format off
    const Case cases[] = {
        {"SELECT TagText FROM Taglines ORDER BY TagText;", "Äpfel und Birnen\napple\nbanana\nCherry\ndate\n"},
        {"SELECT ID FROM Taglines WHERE TagText = 'CHERRY';", "4\n"},
        {"INSERT INTO Taglines (TagText) VALUES ('Elderberry'); SELECT changes();", "1\n"},
        {"UPDATE Taglines SET TagText = 'Dates' WHERE TagText = 'DATE'; SELECT changes();", "1\n"},
        {"DELETE FROM Taglines WHERE TagText = 'BANANA'; SELECT changes();", "1\n"},
        {"PRAGMA integrity_check;", "ok\n"},
        {"REINDEX;", ""},
        {"VACUUM;", ""},
        {"SELECT group_concat(TagText, ',') FROM (SELECT TagText FROM Taglines ORDER BY TagText);",
         "Äpfel und Birnen,apple,Cherry,Dates,Elderberry\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Without the extension the shell refuses it (the statements that need no collation aside).
        if (QByteArray(c.sql).startsWith("SELECT TagText") || QByteArray(c.sql).startsWith("PRAGMA")) {
            const Shell without = sqlite3(file, QString::fromUtf8(c.sql), false);
            EXPECT_NE(without.exitCode, 0);
            EXPECT_TRUE(without.err.contains(QStringLiteral("no such collation sequence: PemlynText")))
                << without.err.toStdString();
        }
        const Shell with = sqlite3(file, QString::fromUtf8(c.sql));
        EXPECT_EQ(with.exitCode, 0) << with.err.toStdString();
        EXPECT_EQ(with.out, QString::fromUtf8(c.out));
    }
    // The unique key in our order: a letter-case twin is refused there too.
    const Shell twin = sqlite3(file, QStringLiteral("INSERT INTO Taglines (TagText) VALUES ('APPLE');"));
    EXPECT_NE(twin.exitCode, 0);
    EXPECT_TRUE(twin.err.contains(QStringLiteral("UNIQUE constraint failed"))) << twin.err.toStdString();

    // What the shell left is a database we open and use, in our order.
    EXPECT_EQ(stored(file), (QStringList{QStringLiteral("2|Äpfel und Birnen"), QStringLiteral("3|apple"),
                                         QStringLiteral("4|Cherry"), QStringLiteral("5|Dates"),
                                         QStringLiteral("6|Elderberry")}));
}

// A .dump read back into a new file with the extension: the same taglines under the same numbers, in
// a file we open; the next number follows on.
TEST_F(SqliteShellTest, ADumpReadsBackIntoAFileWeOpen) {
    const Shell dump = sqlite3(file, QStringLiteral(".dump\n"), false);
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QString copy = dir.filePath(QStringLiteral("Copy.mdb"));
    // Without the extension it cannot be read back.
    const QString failed = dir.filePath(QStringLiteral("Failed.mdb"));
    const Shell without = sqlite3(failed, dump.out, false);
    EXPECT_TRUE(without.err.contains(QStringLiteral("no such collation sequence: PemlynText")))
        << without.err.toStdString();

    const Shell restore = sqlite3(copy, dump.out);
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(stored(copy), stored(file));
    auto t = openTaglines(copy);
    EXPECT_EQ(addTagline(*t.rs, QStringLiteral("Fig")), 6);
    t.rs->AddNew();
    t.rs->SetValue(QStringLiteral("TagText"), QStringLiteral("CHERRY"));
    EXPECT_EQ(errorOf([&] { t.rs->Update(); }), err::DuplicateKey);
}

// The extension's order is the engine's, text for text: one source for both.
TEST_F(SqliteShellTest, TheShellOrdersAsTheEngineDoes) {
    const QStringList texts = {
        QStringLiteral("ß"),      QStringLiteral("SS"),      QStringLiteral("résumé"),
        QStringLiteral("Resume"), QStringLiteral("RÉSUMÉS"), QStringLiteral("Zebra"),
        QStringLiteral("zürich"), QStringLiteral("Zurich"),  QStringLiteral("ǅemal"),
        QStringLiteral("1 two"),  QStringLiteral("ΣΊΣΥΦΟΣ"), QStringLiteral("σίσυφος")};
    QString sql = QStringLiteral("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ");
    QStringList values;
    for (const QString& text : texts) {
        values << QStringLiteral("('") + text + QStringLiteral("')");
    }
    sql += values.join(u',') + QStringLiteral(";\nSELECT x FROM t ORDER BY x COLLATE PemlynText, x;\n");
    const Shell shell = sqlite3(dir.filePath(QStringLiteral("order.db")), sql);
    ASSERT_EQ(shell.exitCode, 0) << shell.err.toStdString();
    QStringList expected = texts;
    std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        const int c = compareText(a, b);
        return c != 0 ? c < 0 : a.toUtf8() < b.toUtf8();
    });
    EXPECT_EQ(lines(shell.out), expected);
}

}  // namespace
}  // namespace pemlyn::test
