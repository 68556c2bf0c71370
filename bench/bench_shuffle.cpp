// "Shuffle": one pick (the look-up of the next tagline in the stored order, then using it up, each a
// commit of its own) on generated tagline databases. Its peak matters as much as its mean: a round
// never walks the whole table, not even where one round ends and the next begins. The first pick
// on a database that has no order yet places every tagline once; that is reported apart.
#include "engine/shuffle.h"
#include "taglinegen.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>

namespace {

using namespace pemlyn;

const QString& generated(int64_t n) {
    return sharedTaglineDb("shuffle", n);
}

void BM_ShufflePick(benchmark::State& state) {
    const int64_t n = state.range(0);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tags.mdb"));
    QFile::copy(generated(n), file);
    std::mt19937_64 generator(5);
    const engine::RandomDraw draw = [&] {
        return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
    };
    auto db = engine::DBEngine::Workspaces(0)->OpenDatabase(file);
    const QString table = QStringLiteral("Taglines");
    auto pick = [&] {
        const auto next = engine::ShufflePeek(*db, table, draw);
        if (!next || !engine::ShuffleTake(*db, *next, draw)) {
            state.SkipWithError("no pick");
        }
    };
    using Clock = std::chrono::steady_clock;
    const auto firstStart = Clock::now();
    pick();  // places every tagline: the order is made on first use
    const double first = std::chrono::duration<double>(Clock::now() - firstStart).count();

    double peak = 0;
    double total = 0;
    int64_t picks = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        pick();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        peak = std::max(peak, seconds);
        total += seconds;
        ++picks;
    }
    state.counters["taglines"] = static_cast<double>(n);
    state.counters["peak_us"] = peak * 1e6;
    state.counters["mean_us"] = picks ? total / static_cast<double>(picks) * 1e6 : 0;
    state.counters["first_ms"] = first * 1e3;
    db->Close();
}

// 2 500 picks: at 1 000 taglines that crosses two ends of rounds.
BENCHMARK(BM_ShufflePick)
    ->ArgName("taglines")
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(2500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
