// The main window's tagline list and the program's start: opening a database through the data
// control and filling the list's model, looking a typed tagline up, reading every row, and the time
// from process start to the main window's first paint. Goal: under 300 ms at 100 000 taglines.
#include "forms/datacontrol.h"
#include "taglinegen.h"
#include "widgets/taglinelist.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace {

using pemlyn::DataControlState;
using pemlyn::TaglineListModel;

// One program home per size, holding the default database "Pemlyn32.mdb"; made once per run.
const QString& homeOf(int64_t n) {
    static QTemporaryDir dir;
    static std::map<int64_t, QString> made;
    auto it = made.find(n);
    if (it == made.end()) {
        const QString home = dir.filePath(QStringLiteral("home-%1").arg(n));
        QDir().mkpath(home);
        makeTaglineDb(home + QStringLiteral("/Pemlyn32.mdb"), static_cast<int>(n));
        it = made.emplace(n, home).first;
    }
    return it->second;
}

QString databaseOf(int64_t n) {
    return homeOf(n) + QStringLiteral("/Pemlyn32.mdb");
}

// What the window does when a database is opened: the data control re-reads, the list takes the
// new rows and shows the current one and the first page of its drop-down list.
void BM_OpenDatabaseAndFillTaglineList(benchmark::State& state) {
    const QString path = databaseOf(state.range(0));
    for (auto _ : state) {
        DataControlState dta(QStringLiteral("dtaTagline"));
        dta.setDatabaseName(path);
        dta.Refresh();
        TaglineListModel model;
        model.setSource(dta.Recordset());
        const long current = dta.Recordset()->AbsolutePosition();
        benchmark::DoNotOptimize(model.index(static_cast<int>(current)).data());
        for (int row = 0; row < 8; ++row) {
            benchmark::DoNotOptimize(model.index(row).data());
        }
        if (model.rowCount() != state.range(0)) {
            state.SkipWithError("the list does not hold every tagline");
        }
        dta.setDatabaseName(QString());
        dta.Refresh();
    }
}
BENCHMARK(BM_OpenDatabaseAndFillTaglineList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Jumping to the last record and showing the end of the drop-down list.
void BM_ShowTheEndOfTheList(benchmark::State& state) {
    DataControlState dta(QStringLiteral("dtaTagline"));
    dta.setDatabaseName(databaseOf(state.range(0)));
    dta.Refresh();
    for (auto _ : state) {
        TaglineListModel model;
        model.setSource(dta.Recordset());
        dta.MoveLast();
        const int last = static_cast<int>(dta.Recordset()->AbsolutePosition());
        for (int row = std::max(0, last - 7); row <= last; ++row) {
            benchmark::DoNotOptimize(model.index(row).data());
        }
        dta.MoveFirst();
    }
}
BENCHMARK(BM_ShowTheEndOfTheList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A stored tagline looked up in the list of state.range(0) taglines by `query` of its text, from
// `start` on, as the combo box asks; fails the benchmark when it is not found.
void matchStoredTaglines(benchmark::State& state, const std::function<QString(const QString&)>& query,
                         int start, Qt::MatchFlags flags, const char* notFound) {
    DataControlState dta(QStringLiteral("dtaTagline"));
    dta.setDatabaseName(databaseOf(state.range(0)));
    dta.Refresh();
    TaglineListModel model;
    model.setSource(dta.Recordset());
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> pick(1, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto found =
            model.match(model.index(start), Qt::DisplayRole, query(generatedTagline(pick(random))), 1, flags);
        if (found.size() != 1) {
            state.SkipWithError(notFound);
            break;
        }
    }
}

// A typed tagline looked up in the list (what the combo box does when editing ends).
void BM_FindTypedTagline(benchmark::State& state) {
    matchStoredTaglines(
        state, [](const QString& text) { return text; }, 0, Qt::MatchExactly | Qt::MatchCaseSensitive,
        "a stored tagline was not found");
}
BENCHMARK(BM_FindTypedTagline)->Arg(46)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Type-to-find in the open list: the first letters of a tagline, looked up as the list's keyboard
// search does (starts with, letter case ignored, wrapping). Goal: at 100 000 within twice its time at
// 1 000.
void BM_TypeToFind(benchmark::State& state) {
    matchStoredTaglines(
        state, [](const QString& text) { return text.left(6); }, static_cast<int>(state.range(0)) / 2,
        Qt::MatchStartsWith | Qt::MatchWrap, "no tagline starts with the first letters of a stored one");
}
BENCHMARK(BM_TypeToFind)->Arg(46)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Scrolling the drop-down list from top to bottom: every row read once, block by block.
void BM_ReadEveryRow(benchmark::State& state) {
    DataControlState dta(QStringLiteral("dtaTagline"));
    dta.setDatabaseName(databaseOf(state.range(0)));
    dta.Refresh();
    for (auto _ : state) {
        TaglineListModel model;
        model.setSource(dta.Recordset());
        for (int row = 0; row < model.rowCount(); ++row) {
            benchmark::DoNotOptimize(model.index(row).data());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadEveryRow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The time from process start to exit of `program` in `env`, or a negative time when it failed.
double timeToExit(const QString& program, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? seconds : -1;
}

// The environment of a first run (no settings) over the default database of n taglines, on the
// offscreen platform, quitting after the first paint; `config` and `cache` are the user's folders.
QProcessEnvironment firstPaintEnvironment(int64_t n, const QString& config, const QString& cache) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PEMLYN_HOME"), homeOf(n));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PEMLYN_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    return env;
}

void timeFirstPaints(benchmark::State& state, const QProcessEnvironment& env) {
    for (auto _ : state) {
        const double seconds = timeToExit(QStringLiteral(PEMLYN_BINARY), env);
        if (seconds < 0) {
            state.SkipWithError("pemlyn did not paint and quit (a box waiting for an answer?)");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// Settles the database of n taglines and starts the window once untimed, so that its walk leaves
// the stamp a day's first start finds; false when that start failed.
bool readyForFirstPaints(benchmark::State& state, const QProcessEnvironment& env) {
    waitUntilSettled(databaseOf(state.range(0)));
    if (timeToExit(QStringLiteral(PEMLYN_BINARY), env) < 0) {
        state.SkipWithError("pemlyn did not paint and quit (a box waiting for an answer?)");
        return false;
    }
    return true;
}

// From process start to the main window's first paint, as on a day's first start: the database
// unchanged since the start before, whose walk of the index left its stamp in the cache folder.
// Goal: 100 ms at 100 000 on an idle machine, and within 1.6 times BM_FirstPaintMinimalWindow.
void BM_FirstPaint(benchmark::State& state) {
    QTemporaryDir config;
    QTemporaryDir cache;
    const QProcessEnvironment env = firstPaintEnvironment(state.range(0), config.path(), cache.path());
    if (readyForFirstPaints(state, env)) {
        timeFirstPaints(state, env);
    }
}
BENCHMARK(BM_FirstPaint)
    ->Arg(46)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

// The same on the first start after the database changed (or with a cache folder that cannot be
// written): the whole index is walked and compared.
void BM_FirstPaintAfterChange(benchmark::State& state) {
    QTemporaryDir config;
    QTemporaryDir cache;
    QFile notAFolder(cache.filePath(QStringLiteral("file")));
    notAFolder.open(QIODevice::WriteOnly);
    timeFirstPaints(state, firstPaintEnvironment(state.range(0), config.path(), notAFolder.fileName()));
}
BENCHMARK(BM_FirstPaintAfterChange)
    ->Arg(100000)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

// The yardstick: a bare Qt Widgets window, shown and quit after its first paint by the same hook.
void BM_FirstPaintMinimalWindow(benchmark::State& state) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        const double seconds = timeToExit(QStringLiteral(MINIMAL_WINDOW_BINARY), env);
        if (seconds < 0) {
            state.SkipWithError("the minimal window did not paint and quit");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FirstPaintMinimalWindow)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

// BM_FirstPaint and its yardstick in turns, so that the machine's drift between two benchmarks does
// not go into their ratio: the time is the window's, "ratio" its total over the minimal window's.
void BM_FirstPaintAgainstMinimalWindow(benchmark::State& state) {
    QTemporaryDir config;
    QTemporaryDir cache;
    const QProcessEnvironment env = firstPaintEnvironment(state.range(0), config.path(), cache.path());
    QProcessEnvironment minimalEnv = QProcessEnvironment::systemEnvironment();
    minimalEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!readyForFirstPaints(state, env)) {
        return;
    }
    double window = 0;
    double minimal = 0;
    for (auto _ : state) {
        const double ours = timeToExit(QStringLiteral(PEMLYN_BINARY), env);
        const double bare = timeToExit(QStringLiteral(MINIMAL_WINDOW_BINARY), minimalEnv);
        if (ours < 0 || bare < 0) {
            state.SkipWithError("a window did not paint and quit");
            break;
        }
        window += ours;
        minimal += bare;
        state.SetIterationTime(ours);
    }
    if (minimal > 0) {
        state.counters["ratio"] = window / minimal;
        state.counters["minimal_ms"] = 1000 * minimal / double(state.iterations());
    }
}
BENCHMARK(BM_FirstPaintAgainstMinimalWindow)
    ->Arg(100000)
    ->UseManualTime()
    ->MinTime(4.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
