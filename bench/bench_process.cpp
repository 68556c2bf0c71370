// A whole run of the program that shows nothing ("pemlyn unload" from cron or a systemd timer, no
// display): process start to exit, beside two yardsticks measured the same way in the same run:
// `fortune` from Debian's fortunes-min, and pemlyn-minimal-unload, the least a daily run does on the
// same QtCore and SQLite (bench/yardstick/minimal_unload.cpp).
#include "taglinegen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts `argv` with `env` added to this process's environment and waits for it; the exit status,
// or -1 when it could not start.
int spawnAndWait(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 long* peakKiB = nullptr) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM") {
            environment.push_back(entry);
        }
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return -1;
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (peakKiB) {
        *peakKiB = usage.ru_maxrss;  // the child's largest resident size, in KiB on Linux
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
}

// A home where "pemlyn unload" rotates at once ("On Load", "Random"), over n taglines.
struct UnloadHome {
    QTemporaryDir home;
    QTemporaryDir config;
    QTemporaryDir cache;
    explicit UnloadHome(int n) {
        makeTaglineDb(home.filePath(QStringLiteral("Pemlyn32.mdb")), n);
        writeFile(home.filePath(QStringLiteral("QV-0032.SMV")), "Jane Doe\r\njane@example.org\r\n");
        writeFile(home.filePath(QStringLiteral("QV-0033.SMV")), generatedTagline(1).toUtf8() + "\r\n");
        QDir().mkpath(config.filePath(QStringLiteral("Pemlyn")));
        writeFile(config.filePath(QStringLiteral("Pemlyn/Pemlyn.ini")),
                  "[Settings]\nSequencer=Random\nFrequency=On Load\nAlert=1\nNoTag=-1\nFilename=" +
                      home.filePath(QStringLiteral("signatur.pce")).toUtf8() + "\n");
    }
    std::vector<std::string> env() const {
        return {"PEMLYN_HOME=" + home.path().toStdString(), "XDG_CONFIG_HOME=" + config.path().toStdString(),
                "XDG_CACHE_HOME=" + cache.path().toStdString(), "LC_ALL=C.UTF-8"};
    }
    // Waits until the new database has settled, then runs `argv` once untimed: what the runs after it
    // find is what a daily run finds, the count stamp of the run before it included.
    bool settle(const std::vector<std::string>& argv) const {
        waitUntilSettled(home.filePath(QStringLiteral("Pemlyn32.mdb")));
        return spawnAndWait(argv, env()) == 0;
    }
};

// Times `argv` in `home`, settled first; `failure` when a run does not end with status 0.
void timeRuns(benchmark::State& state, const UnloadHome& home, const std::vector<std::string>& argv,
              const char* failure) {
    if (!home.settle(argv)) {
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state) {
        if (spawnAndWait(argv, home.env()) != 0) {
            state.SkipWithError(failure);
            break;
        }
    }
}

void BM_WindowlessUnload(benchmark::State& state) {
    UnloadHome home(static_cast<int>(state.range(0)));
    timeRuns(state, home, {PEMLYN_BINARY, "unload"}, "pemlyn unload did not end with status 0");
}
// Whole processes: the parent's own CPU time says nothing of them, so the clock on the wall decides
// how many runs make the two seconds.
BENCHMARK(BM_WindowlessUnload)
    ->Arg(46)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

void BM_MinimalUnload(benchmark::State& state) {
    UnloadHome home(static_cast<int>(state.range(0)));
    timeRuns(state, home,
             {MINIMAL_UNLOAD_BINARY, home.home.path().toStdString(), home.config.path().toStdString()},
             "the minimal unload failed");
}
BENCHMARK(BM_MinimalUnload)->Arg(46)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_Fortune(benchmark::State& state) {
    const std::vector<std::string> argv = {"/usr/games/fortune"};
    if (!QFile::exists(QStringLiteral("/usr/games/fortune"))) {
        state.SkipWithError("fortune is not installed (Debian packages fortune-mod and fortunes-min)");
        return;
    }
    for (auto _ : state) {
        if (spawnAndWait(argv, {}) != 0) {
            state.SkipWithError("fortune failed");
            break;
        }
    }
}
BENCHMARK(BM_Fortune)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// "pemlyn --import" of a 60 MB fortune file (a million sayings) into a database of 1 000: the time, and
// the peak memory of the process, which the streamed reading keeps small whatever the file's size.
void BM_ImportLargeFortuneFile(benchmark::State& state) {
    static QTemporaryDir made;
    const QString source = made.filePath(QStringLiteral("sayings"));
    if (!QFile::exists(source)) {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the fortune file");
            return;
        }
        QByteArray block;
        for (int i = 0; file.size() + block.size() < 60 * 1000 * 1000; ++i) {
            block += "Saying " + QByteArray::number(2000000 + i) + " of the large file,\nin two lines\n%\n";
            if (block.size() > (1 << 20)) {
                file.write(block);
                block.clear();
            }
        }
        file.write(block);
    }
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<UnloadHome>(1000);
        state.ResumeTiming();
        if (spawnAndWait({PEMLYN_BINARY, "--import", source.toStdString()}, home->env(), &peak) != 0) {
            state.SkipWithError("pemlyn --import did not end with status 0");
            break;
        }
        state.PauseTiming();
        home.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(source).size()) / 1e6;
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_ImportLargeFortuneFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
