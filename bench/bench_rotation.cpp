// One rotation as the daily timer does it: ChangeTag, then SaveSig (three files written, synced and
// renamed into place, and the tagline looked up), on generated tagline databases; and the OpenDB of
// start-up.
#include "state/appcontext.h"
#include "taglinegen.h"
#include "windowlessports.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <map>
#include <memory>

namespace {

using namespace pemlyn;

// One generated database per size, made once per run of the program.
const QString& databaseOf(int64_t n) {
    static QTemporaryDir dir;
    static std::map<int64_t, QString> made;
    auto it = made.find(n);
    if (it == made.end()) {
        const QString path = dir.filePath(QStringLiteral("bench-%1.mdb").arg(n));
        makeTaglineDb(path, static_cast<int>(n));
        // The new file's pages go to disk now, not inside the first timed syncs of the rotation.
        ::sync();
        it = made.emplace(n, path).first;
    }
    return it->second;
}

// Where the signature and cache files go: the ordinary temporary folder (a disk, so every write
// waits for its sync), or a memory file system, where the sync costs nothing and what remains is the
// program's own work.
QString homeTemplate(bool inMemory) {
    if (inMemory && QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        return QStringLiteral("/dev/shm/pemlyn-bench-XXXXXX");
    }
    return QDir::tempPath() + QStringLiteral("/pemlyn-bench-XXXXXX");
}

struct Rotation {
    QTemporaryDir home;
    WindowlessPorts real{home.path()};
    std::unique_ptr<AppContext> app;

    Rotation(int64_t n, bool randomRule, bool inMemory) : home(homeTemplate(inMemory)) {
        app = std::make_unique<AppContext>(real.ports(), home.path());
        app->state.gSigCachePath = home.filePath(QStringLiteral("QV-0032.SMV"));
        app->state.gTagCachePath = home.filePath(QStringLiteral("QV-0033.SMV"));
        app->state.gSequencer = randomRule ? Sequencer::Random : Sequencer::Sequential;
        app->state.gNeedSaveAs = 0;
        app->gSig.SigFileName = home.filePath(QStringLiteral("signatur.pce"));
        app->gSig.Signature = QStringLiteral("Jane Doe\r\njane@example.org");
        app->gSig.OpenDB(databaseOf(n));
    }
    ~Rotation() { app->gSig.CloseDB(); }
};

void reportBoxes(benchmark::State& state, const WindowlessPorts& real) {
    if (real.boxes != 0) {
        state.SkipWithError(("a box was shown: " + real.lastBox.toStdString()).c_str());
    }
}

// ChangeTag followed by SaveSig. Arguments: number of taglines; 0 sequential or 1 random; files on
// disk (0) or in memory (1).
void BM_Rotation(benchmark::State& state) {
    Rotation r(state.range(0), state.range(1) != 0, state.range(2) != 0);
    if (!r.app->gSig.DBIsOpen) {
        state.SkipWithError("database not open");
        return;
    }
    for (auto _ : state) {
        r.app->gSig.ChangeTag();
        r.app->gSig.SaveSig();
    }
    reportBoxes(state, r.real);
    state.counters["taglines"] = static_cast<double>(state.range(0));
}

// ChangeTag alone, as the demonstration does it every 2.5 seconds: the pick without the files.
void BM_ChangeTag(benchmark::State& state) {
    Rotation r(state.range(0), state.range(1) != 0, false);
    if (!r.app->gSig.DBIsOpen) {
        state.SkipWithError("database not open");
        return;
    }
    for (auto _ : state) {
        r.app->gSig.ChangeTag();
        benchmark::DoNotOptimize(r.app->gSig.Tag.size());
    }
    reportBoxes(state, r.real);
}

// OpenDB as start-up calls it: the file opened and checked, the table recordset, the data control
// bound. Then CloseDB, outside the timing.
void BM_OpenDB(benchmark::State& state) {
    Rotation r(state.range(0), false, true);
    const QString path = databaseOf(state.range(0));
    r.app->gSig.CloseDB();
    for (auto _ : state) {
        r.app->gSig.OpenDB(path);
        state.PauseTiming();
        if (!r.app->gSig.DBIsOpen) {
            state.SkipWithError("database not open");
            break;
        }
        r.app->gSig.CloseDB();
        state.ResumeTiming();
    }
    reportBoxes(state, r.real);
}

void rotationArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"taglines", "random", "inMemory"});
    for (int64_t inMemory : {0, 1}) {
        for (int64_t n : {1000, 10000, 100000}) {
            for (int64_t randomRule : {0, 1}) {
                b->Args({n, randomRule, inMemory});
            }
        }
    }
    b->Unit(benchmark::kMicrosecond);
}

void sizesAndRules(benchmark::internal::Benchmark* b) {
    b->ArgNames({"taglines", "random"});
    for (int64_t n : {1000, 10000, 100000}) {
        for (int64_t randomRule : {0, 1}) {
            b->Args({n, randomRule});
        }
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Rotation)->Apply(rotationArgs);
BENCHMARK(BM_ChangeTag)->Apply(sizesAndRules);
BENCHMARK(BM_OpenDB)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
