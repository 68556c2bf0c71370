#pragma once
// The real program started as a user (or cron) starts it, on a temporary home, settings store and
// runtime folder, with no display unless a test gives one.
#include "support/core_app.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace pemlyn::test {

// The dynamic linker lists every library it loads, dlopen included.
inline QStringList loadedQtLibraries(const QString& linkerLog) {
    QStringList found;
    for (const QString& line : linkerLog.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QStringLiteral("file=libQt6"));
        if (at >= 0) {
            found << line.mid(at + 5).section(QLatin1Char(' '), 0, 0).section(QLatin1Char(';'), 0, 0);
        }
    }
    found.removeDuplicates();
    return found;
}

struct ProgramRun {
    int exitCode = -1;
    bool crashed = false;
    bool finished = false;
    QString out;
    QByteArray outBytes;
    QString err;
};

class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest() {
        coreApp();
        env_ = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PEMLYN_QUIT_AFTER_FIRST_PAINT"}) {
            env_.remove(QString::fromLatin1(name));
        }
        env_.insert(QStringLiteral("PEMLYN_HOME"), home_.path());
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        // Lock files without a runtime folder and the order stamps stay with the test too.
        env_.insert(QStringLiteral("XDG_CACHE_HOME"), cache_.path());
        env_.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    }

    void setEnv(const QString& name, const QString& value) { env_.insert(name, value); }
    void unsetEnv(const QString& name) { env_.remove(name); }
    const QProcessEnvironment& environment() const { return env_; }

    // The settings file the program reads.
    void writeSettings(const QByteArray& lines) {
        QDir().mkpath(config_.filePath(QStringLiteral("Pemlyn")));
        QFile file(config_.filePath(QStringLiteral("Pemlyn/Pemlyn.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\n" + lines);
    }
    QString settingsFile() const { return config_.filePath(QStringLiteral("Pemlyn/Pemlyn.ini")); }
    bool settingsExist() const {
        return QFile::exists(config_.filePath(QStringLiteral("Pemlyn/Pemlyn.ini")));
    }
    QString homeFile(const QString& name) const { return home_.filePath(name); }
    QString runtimeDir() const { return runtime_.path(); }
    QString homeDir() const { return home_.path(); }

    // Starts the program (or another one, such as xvfb-run) in this environment and leaves it running.
    void start(QProcess& process, const QStringList& arguments,
               const QString& program = QStringLiteral(PEMLYN_BINARY)) {
        process.setProcessEnvironment(env_);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program, arguments);
    }

    ProgramRun run(const QStringList& arguments, int timeoutMs = 20000) {
        return runProgram(QStringLiteral(PEMLYN_BINARY), arguments, timeoutMs);
    }

    // Starts the program and kills it (SIGKILL) after `delayUs`; false when it ended first.
    bool runKilledAfter(const QStringList& arguments, qint64 delayUs) {
        QProcess process;
        start(process, arguments);
        if (!process.waitForStarted()) {
            ADD_FAILURE() << "did not start";
            return false;
        }
        QThread::usleep(static_cast<unsigned long>(delayUs));
        const bool running = process.state() == QProcess::Running;
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished();
        return running;
    }

    // Another program (such as xvfb-run) in the same environment.
    ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 20000) {
        QProcess process;
        start(process, arguments, program);
        return finish(process, timeoutMs);
    }

    // Waits for a started program's end and gathers what it said.
    static ProgramRun finish(QProcess& process, int timeoutMs = 20000) {
        ProgramRun result;
        if (!process.waitForStarted(timeoutMs)) {
            return result;
        }
        result.finished = process.waitForFinished(timeoutMs);
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.crashed = process.exitStatus() == QProcess::CrashExit;
        result.exitCode = process.exitCode();
        result.outBytes = process.readAllStandardOutput();
        result.out = QString::fromUtf8(result.outBytes);
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

  private:
    QTemporaryDir home_;
    QTemporaryDir config_;
    QTemporaryDir runtime_;
    QTemporaryDir cache_;
    QProcessEnvironment env_;
};

}  // namespace pemlyn::test
