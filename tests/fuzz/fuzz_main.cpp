// The fuzz program: replays a corpus through one target, then as many random mutations of it as asked.
// Each input must end within the time bound, without a crash, and keep the target's promises.
//
//   test_fuzz <databases|textfiles|settings|sources> [--mutations N] [--seed S] [--corpus DIR]...
//             [--keep DIR] [--timeout SECONDS] [--verbose]
//
// ctest replays the corpus and a few hundred fixed mutations (seconds); run by hand with a large N
// and a new seed to search further. Inputs that break a promise are kept in --keep DIR: add them to
// tests/fuzz/corpus/<target>/ once mended.
#include "fuzz_targets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

namespace pemlyn::fuzz {
namespace {

// Ends the process when one input takes longer than the bound: a hang is the failure looked for.
class Watchdog {
  public:
    explicit Watchdog(int seconds) : seconds_(seconds), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void arm(const Input& input, const QString& keep) {
        std::lock_guard lock(mutex_);
        current_ = &input;
        keep_ = keep;
        ++serial_;
        wake_.notify_all();
    }
    void disarm() {
        std::lock_guard lock(mutex_);
        current_ = nullptr;
        ++serial_;
        wake_.notify_all();
    }

  private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (!current_) {
                wake_.wait(lock);
                continue;
            }
            const quint64 serial = serial_;
            if (!wake_.wait_for(lock, std::chrono::seconds(seconds_),
                                [&] { return stop_ || serial_ != serial; })) {
                std::fprintf(stderr, "FAILED: %s did not end within %d s\n", qPrintable(current_->name),
                             seconds_);
                if (!keep_.isEmpty()) {
                    QFile f(keep_ + QStringLiteral("/hang-") + QString::number(qHash(current_->bytes)));
                    if (f.open(QIODevice::WriteOnly)) {
                        f.write(current_->bytes);
                    }
                }
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }

    int seconds_;
    std::mutex mutex_;
    std::condition_variable wake_;
    const Input* current_ = nullptr;
    QString keep_;
    quint64 serial_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// A few changes of the kinds that break files: flipped bits, bytes set to edge values, numbers of a
// header set to edge values, ranges removed, repeated or moved (whole pages for databases), and cuts.
QByteArray mutate(QByteArray bytes, std::mt19937& random, int pageSize) {
    auto pick = [&](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(random() % quint64(n)); };
    const int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes; ++c) {
        const qsizetype size = bytes.size();
        switch (random() % 8) {
            case 0:
                if (size > 0) {
                    bytes[pick(size)] ^= char(1 << (random() % 8));
                }
                break;
            case 1: {
                static const char edges[] = {0, char(0xff), 0x7f, char(0x80), 1, ' ', '\r', '\n', '='};
                if (size > 0) {
                    bytes[pick(size)] = edges[random() % sizeof edges];
                }
                break;
            }
            case 2: {  // a big-endian number near the start (SQLite's header, a page header)
                static const quint32 numbers[] = {0,           1,   0xffffffffu, 0x7fffffffu,
                                                  0x80000000u, 512, 65536,       13};
                const qsizetype at = pick(std::min<qsizetype>(size - 4, 4 * pageSize));
                if (size >= 4) {
                    const quint32 n = numbers[random() % (sizeof numbers / sizeof numbers[0])];
                    for (int i = 0; i < 4; ++i) {
                        bytes[at + i] = char(n >> (24 - 8 * i));
                    }
                }
                break;
            }
            case 3: {
                const qsizetype at = pick(size);
                bytes.remove(at, std::min<qsizetype>(1 + pick(pageSize * 2), size - at));
                break;
            }
            case 4: {
                const qsizetype from = pick(size);
                const QByteArray chunk = bytes.mid(from, 1 + pick(pageSize * 2));
                bytes.insert(pick(size + 1), chunk);
                break;
            }
            case 5: {  // one page over another
                if (size >= 2 * pageSize && pageSize > 1) {
                    const qsizetype pages = size / pageSize;
                    bytes.replace(pick(pages) * pageSize, pageSize,
                                  bytes.mid(pick(pages) * pageSize, pageSize));
                }
                break;
            }
            case 6:
                bytes.truncate(pick(size + 1));
                break;
            default: {
                QByteArray noise(1 + pick(64), Qt::Uninitialized);
                for (char& b : noise) {
                    b = char(random());
                }
                bytes.insert(pick(size + 1), noise);
                break;
            }
        }
    }
    return bytes;
}

int usage() {
    std::fprintf(stderr,
                 "usage: test_fuzz <databases|textfiles|settings|sources> [--mutations N] [--seed S] "
                 "[--corpus DIR]...\n"
                 "                 [--keep DIR] [--timeout SECONDS] [--verbose]\n");
    return 2;
}

int run(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const Target* target = nullptr;
    for (const Target& t : Targets()) {
        if (qstrcmp(argv[1], t.name) == 0) {
            target = &t;
        }
    }
    if (!target) {
        return usage();
    }
    long mutations = 0;
    quint32 seed = 1;
    int timeout = 30;
    bool verbose = false;
    QString keep;
    QStringList corpora{QStringLiteral(PEMLYN_FUZZ_CORPUS "/") + QLatin1String(target->name)};
    if (QLatin1String(target->name) == QLatin1String("databases")) {
        corpora << QStringLiteral(PEMLYN_FIXTURES_DIR "/hostile")
                << QStringLiteral(PEMLYN_FIXTURES_DIR "/jet");
    } else if (QLatin1String(target->name) == QLatin1String("settings")) {
        corpora << QStringLiteral(PEMLYN_FIXTURES_DIR "/hostile");
    }
    for (int i = 2; i < argc; ++i) {
        const QByteArray arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--mutations" && hasValue) {
            mutations = std::atol(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            seed = quint32(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--corpus" && hasValue) {
            corpora << QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--keep" && hasValue) {
            keep = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--timeout" && hasValue) {
            timeout = std::atoi(argv[++i]);
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            return usage();
        }
    }

    // In memory where there is such a folder: a settings save syncs its file twelve times, which on a
    // disk costs more than the rest of the run.
    QTemporaryDir scratch(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                              ? QStringLiteral("/dev/shm/pemlyn-fuzz-XXXXXX")
                              : QDir::tempPath() + QStringLiteral("/pemlyn-fuzz-XXXXXX"));
    std::vector<Input> corpus = target->seeds(scratch.path());
    const QString suffix = QLatin1String(target->name) == QLatin1String("databases")  ? QStringLiteral(".mdb")
                           : QLatin1String(target->name) == QLatin1String("settings") ? QStringLiteral(".ini")
                                                                                      : QString();
    for (const QString& folder : corpora) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            if (name == QLatin1String("README.md") || (!suffix.isEmpty() && !name.endsWith(suffix))) {
                continue;
            }
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly)) {
                corpus.push_back({dir.dirName() + u'/' + name, f.readAll()});
            }
        }
    }

    Watchdog watchdog(timeout);
    int problems = 0;
    long tried = 0;
    auto one = [&](const Input& input) {
        watchdog.arm(input, keep);
        const Outcome outcome = target->run(input, scratch.path());
        watchdog.disarm();
        ++tried;
        if (verbose) {
            std::printf("%s: %s\n", qPrintable(input.name), qPrintable(outcome.result));
        }
        for (const QString& problem : outcome.problems) {
            ++problems;
            std::printf("FAILED: %s: %s\n", qPrintable(input.name), qPrintable(problem));
            if (!keep.isEmpty()) {
                QFile f(keep + QStringLiteral("/") + QString::number(qHash(input.bytes)) + suffix);
                if (f.open(QIODevice::WriteOnly)) {
                    f.write(input.bytes);
                }
            }
        }
    };
    for (const Input& input : corpus) {
        one(input);
    }
    // Mutations of the smaller inputs only: a large one costs much and finds nothing more.
    std::vector<const Input*> parents;
    for (const Input& input : corpus) {
        if (input.bytes.size() <= 256 * 1024) {
            parents.push_back(&input);
        }
    }
    std::mt19937 random(seed);
    for (long i = 0; i < mutations && !parents.empty(); ++i) {
        const Input& parent = *parents[random() % parents.size()];
        one({QStringLiteral("mutant %1 of %2").arg(i).arg(parent.name),
             mutate(parent.bytes, random, target->pageSize)});
    }
    std::printf("%s: %ld inputs (%zu from the corpus, seed %u), %d problems\n", target->name, tried,
                corpus.size(), seed, problems);
    return problems == 0 ? 0 : 1;
}

}  // namespace
}  // namespace pemlyn::fuzz

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return pemlyn::fuzz::run(argc, argv);
}
