// The tagline store's commands as the user gives them: "Compact / Sort" on 10 000 and 100 000
// taglines (goal: under 2 s at 100 000), and one "&Add", one "&Edit" and one "&Delete" through the
// editor's buttons on 100 000 taglines (goal: each under 10 ms), with the window's tagline list
// following every change the way the real list does; and "Import Taglines" of 100 000 lines.
#include "app/wiring.h"
#include "state/appcontext.h"
#include "tagdb/importexport.h"
#include "taglinegen.h"
#include "widgets/taglinelist.h"
#include "windowlessports.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace pemlyn;

// A run of the program without windows over a copy of a generated database of n taglines. Boxes
// are counted: the only one a command here may show is the compaction's "All Done!".
struct Run {
    QTemporaryDir home;
    WindowlessPorts real{home.path()};
    std::unique_ptr<AppContext> app;
    // What the window's list does on every refresh: take the new rows and find the current one.
    TaglineListModel list;

    explicit Run(int64_t n, bool withList = true) {
        static QTemporaryDir made;
        const QString original = made.filePath(QStringLiteral("bench-%1.mdb").arg(n));
        if (!QFile::exists(original)) {
            makeTaglineDb(original, static_cast<int>(n));
        }
        const QString db = home.filePath(QStringLiteral("tags.mdb"));
        QFile::copy(original, db);
        app = std::make_unique<AppContext>(real.ports(), home.path());
        WireApplication(*app);
        DataControlState& dta = app->frmMain.dtaTagline;
        QObject::connect(&dta, &DataControlState::refreshed, [this, &dta, withList] {
            if (!withList) {
                return;
            }
            list.setSource(dta.Recordset());
            if (dta.Recordset()) {
                benchmark::DoNotOptimize(dta.Recordset()->AbsolutePosition());
            }
        });
        app->gSig.OpenDB(db);
    }
    ~Run() { app->gSig.CloseDB(); }

    bool ok(benchmark::State& state, int expectedBoxes = 0) {
        if (!app->gSig.DBIsOpen) {
            state.SkipWithError("database not open");
            return false;
        }
        if (real.boxes != expectedBoxes) {
            state.SkipWithError(("unexpected box: " + real.lastBox.toStdString()).c_str());
            return false;
        }
        return true;
    }
};

void BM_Compaction(benchmark::State& state) {
    Run run(state.range(0));
    for (auto _ : state) {
        run.real.boxes = 0;
        run.app->frmMain.mnuDBSort.press();
        if (!run.ok(state, 1) || !run.real.lastBox.contains(QStringLiteral("All Done!"))) {
            state.SkipWithError(("the compaction failed: " + run.real.lastBox.toStdString()).c_str());
            break;
        }
    }
    state.counters["taglines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Compaction)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One editor command, timed from the button that starts it to the one that completes it.
enum class Command { Add, Edit, Delete };

void BM_EditorCommand(benchmark::State& state) {
    const auto command = static_cast<Command>(state.range(1));
    Run run(state.range(0), state.range(2) != 0);
    FrmMain& f = run.app->frmMain;
    int round = 0;
    auto addTagline = [&f](const QString& text) {
        f.cmdAdd.press();
        f.txtTaglineEdit.setText(text);
        f.cmdVariable.press();
    };
    auto deleteTagline = [&f](const QString& text) {
        f.cmdDelete.press();
        f.dbcTagline.setText(text);
        f.cmdVariable.press();
    };
    for (auto _ : state) {
        const QString text = QStringLiteral("A new tagline of the benchmark, round %1").arg(++round);
        switch (command) {
            case Command::Add:
                addTagline(text);
                state.PauseTiming();
                deleteTagline(text);
                state.ResumeTiming();
                break;
            case Command::Edit:
                state.PauseTiming();
                addTagline(text);
                f.cmdEdit.press();
                f.dbcTagline.setText(text);
                state.ResumeTiming();
                f.cmdVariable.press();  // "Paste"
                f.txtTaglineEdit.setText(text + QStringLiteral(", edited"));
                f.cmdVariable.press();  // "Save Edits"
                state.PauseTiming();
                deleteTagline(text + QStringLiteral(", edited"));
                state.ResumeTiming();
                break;
            case Command::Delete:
                state.PauseTiming();
                addTagline(text);
                state.ResumeTiming();
                deleteTagline(text);
                break;
        }
    }
    if (run.ok(state) && run.app->frmMain.txtTaglineEdit.text() != QStringLiteral("Tagline deleted!")) {
        state.SkipWithError(("the editor did not finish: " + f.txtTaglineEdit.text().toStdString()).c_str());
    }
}
// Arguments: taglines; command (0 add, 1 edit, 2 delete); whether the window's list follows (1) or
// only the logic runs (0).
void editorArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"taglines", "command", "list"});
    for (int64_t list : {1, 0}) {
        for (auto command : {Command::Add, Command::Edit, Command::Delete}) {
            b->Args({100000, static_cast<int64_t>(command), list});
        }
    }
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_EditorCommand)->Apply(editorArgs);

}  // namespace

// "Import Taglines" of a text list of 100 000 new lines into an empty database and into one of
// 100 000 taglines (goal: each under 2 s): reading and decoding the file, the duplicate checks, the
// one transaction, and the list's refresh afterwards.
void BM_ImportTextList(benchmark::State& state) {
    const int64_t existing = state.range(0);
    constexpr int kLines = 100000;
    static QTemporaryDir made;
    const QString list = made.filePath(QStringLiteral("import-%1.txt").arg(kLines));
    if (!QFile::exists(list)) {
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the text list");
            return;
        }
        // Numbers beyond every generated database: none of them is stored yet.
        for (int i = 1; i <= kLines; ++i) {
            file.write(generatedTagline(1000000 + i).toUtf8() + "\r\n");
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>(existing);
        state.ResumeTiming();
        const ImportResult result = ImportIntoOpenDatabase(*run->app, list);
        state.PauseTiming();
        if (result.outcome != ImportOutcome::Done || result.summary.added != kLines) {
            state.SkipWithError(("the import failed: " + run->real.lastBox.toStdString()).c_str());
            break;
        }
        run.reset();
        state.ResumeTiming();
    }
    state.counters["existing"] = static_cast<double>(existing);
}
BENCHMARK(BM_ImportTextList)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
