// The tagline engine's single operations on generated databases of 1 000, 10 000 and 100 000
// taglines. Each should stay well under a millisecond at 100 000, and a seek grow with log n.
#include "engine/engine.h"
#include "taglinegen.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <vector>

namespace {

using namespace pemlyn::engine;

const QString kTagText = QStringLiteral("TagText");

// Made once per size and run, then reused by every benchmark.
const QString& engineDatabaseOf(int64_t n) {
    return sharedTaglineDb("engine", n);
}

struct Open {
    std::shared_ptr<Database> db;
    std::shared_ptr<Recordset> rs;
    explicit Open(int64_t n, const QString& index = QStringLiteral("PrimaryKey")) {
        db = DBEngine::Workspaces(0)->OpenDatabase(engineDatabaseOf(n), true, false);
        rs = db->OpenRecordset(QStringLiteral("Taglines"), dbOpenTable);
        rs->setIndex(index);
    }
    ~Open() {
        rs->Close();
        db->Close();
    }
};

// Record numbers to look up, spread over the whole table, in a fixed random order.
std::vector<int> sampleIds(int64_t n) {
    std::vector<int> ids(1024);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pick(1, int(n));
    for (int& id : ids) {
        id = pick(random);
    }
    return ids;
}

void BM_OpenDatabaseAndRecordset(benchmark::State& state) {
    const QString& path = engineDatabaseOf(state.range(0));
    for (auto _ : state) {
        auto db = DBEngine::Workspaces(0)->OpenDatabase(path, true, false);
        auto rs = db->OpenRecordset(QStringLiteral("Taglines"), dbOpenTable);
        rs->setIndex(QStringLiteral("PrimaryKey"));
        benchmark::DoNotOptimize(rs.get());
        rs->Close();
        db->Close();
    }
}

void moveBench(benchmark::State& state, const QString& index, bool last) {
    Open open(state.range(0), index);
    for (auto _ : state) {
        last ? open.rs->MoveLast() : open.rs->MoveFirst();
        benchmark::DoNotOptimize(open.rs->Value(kTagText));
    }
}
void BM_MoveFirst_PrimaryKey(benchmark::State& state) {
    moveBench(state, QStringLiteral("PrimaryKey"), false);
}
void BM_MoveLast_PrimaryKey(benchmark::State& state) {
    moveBench(state, QStringLiteral("PrimaryKey"), true);
}
void BM_MoveFirst_RecordID(benchmark::State& state) {
    moveBench(state, QStringLiteral("RecordID"), false);
}
void BM_MoveLast_RecordID(benchmark::State& state) {
    moveBench(state, QStringLiteral("RecordID"), true);
}

void BM_MoveNext_PrimaryKey(benchmark::State& state) {
    Open open(state.range(0));
    open.rs->MoveFirst();
    for (auto _ : state) {
        open.rs->MoveNext();
        if (open.rs->eof()) {
            open.rs->MoveFirst();
        }
    }
}

void BM_Seek_RecordID(benchmark::State& state) {
    Open open(state.range(0), QStringLiteral("RecordID"));
    const auto ids = sampleIds(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        open.rs->Seek(QStringLiteral("="), ids[i++ % ids.size()]);
        benchmark::DoNotOptimize(open.rs->Value(kTagText));
    }
}

void BM_Seek_PrimaryKey(benchmark::State& state) {
    Open open(state.range(0));
    std::vector<QString> keys;
    for (int id : sampleIds(state.range(0))) {
        keys.push_back(generatedTagline(id).toUpper());  // found without regard to case
    }
    size_t i = 0;
    for (auto _ : state) {
        open.rs->Seek(QStringLiteral("="), keys[i++ % keys.size()]);
        if (open.rs->NoMatch()) {
            state.SkipWithError("a generated tagline was not found");
            break;
        }
    }
}

void BM_AddNewUpdate(benchmark::State& state) {
    Open open(state.range(0));
    int serial = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("Benchmark addition %1").arg(++serial);
        open.rs->AddNew();
        open.rs->SetValue(kTagText, text);
        open.rs->Update();
        state.PauseTiming();  // the size stays as generated
        open.rs->Seek(QStringLiteral("="), text);
        open.rs->Delete();
        state.ResumeTiming();
    }
}

void BM_Delete(benchmark::State& state) {
    Open open(state.range(0));
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = QStringLiteral("Benchmark deletion %1").arg(++serial);
        open.rs->AddNew();
        open.rs->SetValue(kTagText, text);
        open.rs->Update();
        open.rs->Seek(QStringLiteral("="), text);
        state.ResumeTiming();
        open.rs->Delete();
    }
}

// What the tagline list does to show a screenful from the middle of the list (jumping there).
// The walk every open makes over "PrimaryKey": each key against the one before it.
void BM_CheckOrder(benchmark::State& state) {
    Open open(state.range(0));
    for (auto _ : state) {
        open.rs->CheckOrder();
    }
}

// A seek for a text that is not stored. In an index not yet walked the table itself proves the miss;
// after the walk of an open (as OpenDB makes it) the index alone answers.
void seekMiss(benchmark::State& state, bool walked) {
    Open open(state.range(0));
    if (walked) {
        open.rs->CheckOrder();
    }
    for (auto _ : state) {
        open.rs->Seek(QStringLiteral("="), QStringLiteral("no such tagline is stored here"));
        if (!open.rs->NoMatch()) {
            state.SkipWithError("found a tagline that is not stored");
            break;
        }
    }
}
void BM_Seek_PrimaryKey_Miss(benchmark::State& state) {
    seekMiss(state, false);
}
void BM_Seek_PrimaryKey_MissAfterWalk(benchmark::State& state) {
    seekMiss(state, true);
}

void BM_ReadRows_Middle(benchmark::State& state) {
    Open open(state.range(0));
    const long middle = long(state.range(0) / 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(open.rs->ReadRows(middle, 30));
    }
}

// The list scrolling down: each screenful follows the one before.
void BM_ReadRows_Sequential(benchmark::State& state) {
    Open open(state.range(0));
    long position = long(state.range(0) / 2);
    for (auto _ : state) {
        auto rows = open.rs->ReadRows(position, 30);
        position = rows.size() == 30 ? position + 30 : 0;
        benchmark::DoNotOptimize(rows);
    }
}

void BM_AbsolutePosition_Middle(benchmark::State& state) {
    Open open(state.range(0));
    open.rs->setAbsolutePosition(long(state.range(0) / 2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(open.rs->AbsolutePosition());
    }
}

// The first position asked for after a change: the position index is rebuilt (one walk of the index).
void BM_AbsolutePosition_AfterChange(benchmark::State& state) {
    Open open(state.range(0));
    auto other = open.rs->Clone();
    other->setIndex(QStringLiteral("PrimaryKey"));
    open.rs->setAbsolutePosition(long(state.range(0) / 2));
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = QStringLiteral("Benchmark change %1").arg(++serial);
        other->AddNew();
        other->SetValue(kTagText, text);
        other->Update();
        other->Seek(QStringLiteral("="), text);
        other->Delete();
        state.ResumeTiming();
        benchmark::DoNotOptimize(open.rs->AbsolutePosition());
    }
}

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_OpenDatabaseAndRecordset) SIZES;
BENCHMARK(BM_MoveFirst_PrimaryKey) SIZES;
BENCHMARK(BM_MoveLast_PrimaryKey) SIZES;
BENCHMARK(BM_MoveFirst_RecordID) SIZES;
BENCHMARK(BM_MoveLast_RecordID) SIZES;
BENCHMARK(BM_MoveNext_PrimaryKey) SIZES;
BENCHMARK(BM_Seek_RecordID) SIZES;
BENCHMARK(BM_Seek_PrimaryKey) SIZES;
BENCHMARK(BM_AddNewUpdate) SIZES;
BENCHMARK(BM_Delete) SIZES;
BENCHMARK(BM_CheckOrder) SIZES;
BENCHMARK(BM_Seek_PrimaryKey_Miss) SIZES;
BENCHMARK(BM_Seek_PrimaryKey_MissAfterWalk) SIZES;
BENCHMARK(BM_ReadRows_Middle) SIZES;
BENCHMARK(BM_ReadRows_Sequential) SIZES;
BENCHMARK(BM_AbsolutePosition_Middle) SIZES;
BENCHMARK(BM_AbsolutePosition_AfterChange) SIZES;

}  // namespace
