// The find bar over the tagline list: reading and folding every tagline once, and what each key
// typed into the bar costs after that (the folded search, and reading the found row as the list
// shows it). Goal: every key within a frame, 16 ms, at 100 000 taglines.
#include "forms/datacontrol.h"
#include "tagdb/tagsearch.h"
#include "taglinegen.h"
#include "widgets/taglinelist.h"

#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using pemlyn::DataControlState;
using pemlyn::TaglineListModel;
using pemlyn::TaglineSearch;

QString databaseOf(int64_t n) {
    return sharedTaglineDb("find", n);
}

// The data control as the window holds it, over a database of n taglines.
std::unique_ptr<DataControlState> openList(int64_t n) {
    auto dta = std::make_unique<DataControlState>(QStringLiteral("dtaTagline"));
    dta->setDatabaseName(databaseOf(n));
    dta->Refresh();
    return dta;
}

// Reading and folding every tagline: paid once, when the bar first looks after the list was read.
void BM_FindBuildFoldedTexts(benchmark::State& state) {
    const auto dta = openList(state.range(0));
    for (auto _ : state) {
        TaglineSearch search(*dta->Recordset());
        if (search.count() != state.range(0)) {
            state.SkipWithError("not every tagline was read");
        }
    }
}
BENCHMARK(BM_FindBuildFoldedTexts)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One key after another, as a user types "quantum fjord", then "Ärger über", then a text that is
// nowhere (the longest search: every tagline, both ways round): each key folds the text, searches
// from the current row on and reads the row found, as the list then shows it. Time is per key.
void BM_FindEachKey(benchmark::State& state) {
    const auto dta = openList(state.range(0));
    const TaglineSearch search(*dta->Recordset());
    TaglineListModel model;
    model.setSource(dta->Recordset());
    const QStringList typed = {QStringLiteral("quantum fjord"), QStringLiteral("ärger uber"),
                               QStringLiteral("zebra modem cat xq")};
    QStringList keys;
    for (const QString& text : typed) {
        for (qsizetype i = 1; i <= text.size(); ++i) {
            keys << text.left(i);
        }
    }
    int current = 0;
    qsizetype next = 0;
    for (auto _ : state) {
        const QString& text = keys[next];
        next = (next + 1) % keys.size();
        const int row = search.Find(text, current, true);
        if (row >= 0) {
            current = row;
            benchmark::DoNotOptimize(model.index(row).data());
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindEachKey)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The worst key: a text no tagline holds, searched past every row.
void BM_FindNothing(benchmark::State& state) {
    const auto dta = openList(state.range(0));
    const TaglineSearch search(*dta->Recordset());
    for (auto _ : state) {
        if (search.Find(QStringLiteral("xq"), static_cast<int>(state.range(0) / 2), true) != -1) {
            state.SkipWithError("found what no tagline holds");
        }
    }
}
BENCHMARK(BM_FindNothing)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// F3 through every match of a common word, then back with Shift+F3.
void BM_FindNextAndPrevious(benchmark::State& state) {
    const auto dta = openList(state.range(0));
    const TaglineSearch search(*dta->Recordset());
    TaglineListModel model;
    model.setSource(dta->Recordset());
    int current = 0;
    bool forward = true;
    int steps = 0;
    for (auto _ : state) {
        const int from = forward ? current + 1 : current - 1;
        const int rows = search.count();
        const int row = search.Find(QStringLiteral("Café"), (from % rows + rows) % rows, forward);
        if (row < 0) {
            state.SkipWithError("a common word was not found");
            break;
        }
        current = row;
        benchmark::DoNotOptimize(model.index(row).data());
        if (++steps % 50 == 0) {
            forward = !forward;
        }
    }
}
BENCHMARK(BM_FindNextAndPrevious)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
