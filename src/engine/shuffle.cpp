// The shuffled round: its tables, taking the next record, looking ahead, and carrying the round over
// to a rebuilt file.
#include "engine/shuffle.h"

#include "engine/engine_internal.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace pemlyn::engine {

namespace {

constexpr qint64 kBeforeEverything = std::numeric_limits<qint64>::min();

// The connection this process holds on the database's file (one per file, shared by every object).
std::shared_ptr<Connection> connectionOf(const Database& db) {
    if (!db.isOpen()) {
        fail(err::ObjectInvalid);
    }
    return Connection::open(db.Name(), false);
}

// Places spread over 2^53: two records share one only by rare chance, and then the record number
// decides between them.
qint64 drawPlace(const RandomDraw& random) {
    return static_cast<qint64>(std::clamp(random(), 0.0, 1.0) * 9007199254740992.0);
}

bool hasOrderTable(Connection& c) {
    Statement s = c.query(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'PemlynShuffle'"));
    return s.step();
}

void makeTables(Connection& c) {
    if (hasOrderTable(c)) {
        return;
    }
    // Plain integers, no collation: the sqlite3 shell reads and dumps them without our extension.
    c.exec(
        "CREATE TABLE IF NOT EXISTS PemlynShuffle "
        "(ID INTEGER PRIMARY KEY, Round INTEGER NOT NULL, Place INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS PemlynShuffleOrder ON PemlynShuffle (Round, Place);"
        "CREATE TABLE IF NOT EXISTS PemlynShuffleSweep (Next INTEGER NOT NULL)");
}

// One unit of work: a savepoint, so that it is its own commit or part of the caller's transaction.
class Savepoint {
  public:
    explicit Savepoint(Connection& c) : c_(c) { c_.exec("SAVEPOINT pemlyn_shuffle"); }
    ~Savepoint() {
        if (!done_) {
            sqlite3_exec(c_.db(), "ROLLBACK TO pemlyn_shuffle; RELEASE pemlyn_shuffle", nullptr, nullptr,
                         nullptr);
        }
    }
    void commit() {
        c_.exec("RELEASE pemlyn_shuffle");
        done_ = true;
    }

  private:
    Connection& c_;
    bool done_ = false;
};

class Order {
  public:
    Order(Connection& c, const QString& table) : c_(c) {
        const TableInfo info = describeTable(c, table);
        quotedTable_ = quoteName(info.name);
        rowid_ = info.rowid;
    }

    // The round in progress: the one of the first place.
    qint64 currentRound() {
        Statement s =
            c_.query(QStringLiteral("SELECT Round FROM PemlynShuffle ORDER BY Round, Place, ID LIMIT 1"));
        return s.step() ? s.int64(0) : 0;
    }

    // Records numbered above every one the order has seen are new: they join the round in progress.
    // Record numbers are never given twice, so this finds everything added the usual way.
    void joinNew(qint64 round, const RandomDraw& random) {
        qint64 highest = kBeforeEverything;
        {
            Statement s = c_.query(QStringLiteral("SELECT max(ID) FROM PemlynShuffle"));
            if (s.step() && !s.isNull(0)) {
                highest = s.int64(0);
            }
        }
        Statement s =
            c_.query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 > ?1 ORDER BY %1").arg(rowid_, quotedTable_));
        s.bind(1, highest);
        while (s.step()) {
            add(s.int64(0), round, random);
        }
    }

    // A few records further on each time, round and round: one given a number below the highest
    // (by hand, in the sqlite3 shell) joins too, without ever walking the whole table at once.
    void sweep(qint64 round, const RandomDraw& random) {
        constexpr int kSteps = 2;
        qint64 next = kBeforeEverything;
        bool stored = false;
        {
            Statement s = c_.query(QStringLiteral("SELECT Next FROM PemlynShuffleSweep LIMIT 1"));
            if (s.step()) {
                next = s.int64(0);
                stored = true;
            }
        }
        int seen = 0;
        qint64 last = next;
        std::vector<qint64> missing;
        {
            Statement s = c_.query(
                QStringLiteral(
                    "SELECT t.%1, EXISTS (SELECT 1 FROM PemlynShuffle s WHERE s.ID = t.%1) FROM %2 t "
                    "WHERE t.%1 > ?1 ORDER BY t.%1 LIMIT %3")
                    .arg(rowid_, quotedTable_)
                    .arg(kSteps));
            s.bind(1, next);
            while (s.step()) {
                ++seen;
                last = s.int64(0);
                if (s.int64(1) == 0) {
                    missing.push_back(last);
                }
            }
        }
        for (qint64 id : missing) {
            add(id, round, random);
        }
        const qint64 onward = seen < kSteps ? kBeforeEverything : last;
        if (stored) {
            Statement s = c_.query(QStringLiteral("UPDATE PemlynShuffleSweep SET Next = ?1"));
            s.bind(1, onward).run();
        } else {
            Statement s = c_.query(QStringLiteral("INSERT INTO PemlynShuffleSweep (Next) VALUES (?1)"));
            s.bind(1, onward).run();
        }
    }

    // The first place at or after `after` (exclusive) whose record is still there; the places of
    // deleted records are dropped on the way.
    std::optional<ShufflePlace> firstAfter(const std::optional<ShufflePlace>& after) {
        std::optional<ShufflePlace> from = after;
        for (;;) {
            std::optional<ShufflePlace> found;
            if (from) {
                Statement s = c_.query(QStringLiteral(
                    "SELECT ID, Round, Place FROM PemlynShuffle WHERE (Round, Place, ID) > (?1, ?2, ?3) "
                    "ORDER BY Round, Place, ID LIMIT 1"));
                s.bind(1, from->round).bind(2, from->place).bind(3, from->id);
                if (s.step()) {
                    found = ShufflePlace{s.int64(1), s.int64(2), s.int64(0)};
                }
            } else {
                Statement s = c_.query(QStringLiteral(
                    "SELECT ID, Round, Place FROM PemlynShuffle ORDER BY Round, Place, ID LIMIT 1"));
                if (s.step()) {
                    found = ShufflePlace{s.int64(1), s.int64(2), s.int64(0)};
                }
            }
            if (!found) {
                return std::nullopt;
            }
            if (exists(found->id)) {
                return found;
            }
            Statement drop = c_.query(QStringLiteral("DELETE FROM PemlynShuffle WHERE ID = ?1"));
            drop.bind(1, found->id).run();
            from = found;
        }
    }

  private:
    void add(qint64 id, qint64 round, const RandomDraw& random) {
        Statement s = c_.query(
            QStringLiteral("INSERT OR REPLACE INTO PemlynShuffle (ID, Round, Place) VALUES (?1, ?2, ?3)"));
        s.bind(1, id).bind(2, round).bind(3, drawPlace(random)).run();
    }

    bool exists(qint64 id) {
        Statement s = c_.query(QStringLiteral("SELECT 1 FROM %2 WHERE %1 = ?1").arg(rowid_, quotedTable_));
        s.bind(1, id);
        return s.step();
    }

    Connection& c_;
    QString quotedTable_;
    QString rowid_;
};

}  // namespace

std::optional<ShufflePlace> ShufflePeek(Database& db, const QString& table, const RandomDraw& random,
                                        const std::optional<ShufflePlace>& after) {
    const auto c = connectionOf(db);
    Savepoint unit(*c);
    makeTables(*c);
    Order order(*c, table);
    const qint64 round = order.currentRound();
    order.joinNew(round, random);
    order.sweep(round, random);
    std::optional<ShufflePlace> next = order.firstAfter(after);
    if (!next && after) {
        next = order.firstAfter(std::nullopt);  // past the last: from the start again
    }
    unit.commit();
    return next;
}

bool ShuffleTake(Database& db, const ShufflePlace& next, const RandomDraw& random) {
    const auto c = connectionOf(db);
    if (!hasOrderTable(*c)) {
        return false;
    }
    Savepoint unit(*c);
    Statement s = c->query(QStringLiteral(
        "UPDATE PemlynShuffle SET Round = ?1, Place = ?2 WHERE ID = ?3 AND Round = ?4 AND Place = ?5"));
    s.bind(1, next.round + 1)
        .bind(2, drawPlace(random))
        .bind(3, next.id)
        .bind(4, next.round)
        .bind(5, next.place)
        .run();
    const bool moved = sqlite3_changes(c->db()) == 1;
    unit.commit();
    return moved;
}

void ShuffleGiveBack(Database& db, const ShufflePlace& taken) {
    const auto c = connectionOf(db);
    if (!hasOrderTable(*c)) {
        return;
    }
    Savepoint unit(*c);
    Statement s = c->query(QStringLiteral("UPDATE PemlynShuffle SET Round = ?1, Place = ?2 WHERE ID = ?3"));
    s.bind(1, taken.round).bind(2, taken.place).bind(3, taken.id).run();
    unit.commit();
}

void CopyShuffle(Database& from, Database& to, const std::unordered_map<qint64, qint64>& newNumbers) {
    const auto source = connectionOf(from);
    if (!hasOrderTable(*source)) {
        return;
    }
    const auto target = connectionOf(to);
    Savepoint unit(*target);
    makeTables(*target);
    Statement read = source->query(QStringLiteral("SELECT ID, Round, Place FROM PemlynShuffle"));
    while (read.step()) {
        const auto it = newNumbers.find(read.int64(0));
        if (it == newNumbers.end()) {
            continue;
        }
        Statement write = target->query(
            QStringLiteral("INSERT OR REPLACE INTO PemlynShuffle (ID, Round, Place) VALUES (?1, ?2, ?3)"));
        write.bind(1, it->second).bind(2, read.int64(1)).bind(3, read.int64(2)).run();
    }
    unit.commit();
}

}  // namespace pemlyn::engine
