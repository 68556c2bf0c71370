/*
 * Runs a copy of the test program itself, found through /proc/self/exe, with a gtest filter naming
 * one test, optionally under setpriv as user kNobody, and collects its stdout and stderr together
 * through one pipe. RunChildTest blocks until the child ends and turns its wait status into an
 * exit code. RunningChild keeps the child and the pipe's read end, so the caller can wait for
 * lines as they arrive; kill() or the destructor ends the child and drains what is left. In the
 * child, env is applied first and PEMLYN_HOME is then removed, even when env sets it.
 */
#include "child_process.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>

namespace pemlyn::test {

namespace {
// readlink does not end the text with a NUL, so the length n is used and one byte is kept spare;
// on failure the path is empty, execv then fails, and the child exits with 127.
std::string selfPath() {
    std::array<char, 4096> buffer{};
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}
}  // namespace

ChildResult RunChildTest(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env,
                         bool asNobody) {
    ChildResult result;
    int out[2];
    if (::pipe(out) != 0) {
        result.output = "pipe failed";
        return result;
    }
    const std::string self = selfPath();
    std::vector<std::string> args;
    // setpriv sets the real and effective user and group ids to kNobody and drops supplementary
    // groups before the test program starts.
    if (asNobody) {
        args = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
                "--regid=" + std::to_string(kNobody), "--clear-groups"};
    }
    args.push_back(self);
    args.push_back("--gtest_also_run_disabled_tests");
    args.push_back("--gtest_filter=" + test);

    const pid_t pid = ::fork();
    // In the child both stdout and stderr go to the pipe's write end, and both original ends are
    // closed, so the parent sees end of file once the child and its descendants exit.
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        for (const auto& [name, value] : env) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        // Only this child's own temporary folders: never the parent's home.
        ::unsetenv("PEMLYN_HOME");
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        result.output = "fork failed";
        return result;
    }
    // Reading until read returns 0 works only because the parent closed its own write end just
    // after fork.
    std::array<char, 4096> buffer{};
    ssize_t n;
    while ((n = ::read(out[0], buffer.data(), buffer.size())) > 0) {
        result.output.append(buffer.data(), static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gets 128 plus its number, e.g. 137 for SIGKILL; a failed execv
    // gives 127.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A filter that matched nothing also exits 0: make sure the test really ran.
    if (result.exitCode == 0 && result.output.find("[  PASSED  ] 1 test") == std::string::npos) {
        // -2 marks a child that exited 0 without reporting one passed test.
        result.exitCode = -2;
    }
    return result;
}

RunningChild::RunningChild(const std::string& test,
                           const std::vector<std::pair<std::string, std::string>>& env) {
    int out[2];
    if (::pipe(out) != 0) {
        return;
    }
    std::string self = selfPath();
    std::string alsoDisabled = "--gtest_also_run_disabled_tests";
    std::string filter = "--gtest_filter=" + test;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        for (const auto& [name, value] : env) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::unsetenv("PEMLYN_HOME");
        char* argv[] = {self.data(), alsoDisabled.data(), filter.data(), nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return;
    }
    // pid_ and fd_ are set only when both pipe and fork succeeded; otherwise they stay -1,
    // readMore returns false and kill does nothing.
    pid_ = pid;
    fd_ = out[0];
}

RunningChild::~RunningChild() {
    kill();
}

// One read per call; on end of file or an error the descriptor is closed and set to -1, so every
// later call returns false at once.
bool RunningChild::readMore() {
    if (fd_ < 0) {
        return false;
    }
    std::array<char, 4096> buffer{};
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n <= 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    output_.append(buffer.data(), static_cast<size_t>(n));
    return true;
}

// scanned_ is the offset of the first line not yet checked; a line is checked only once its
// newline has arrived, and the matched line is consumed so the next call looks past it.
bool RunningChild::waitForLine(const std::string& prefix) {
    for (;;) {
        for (size_t end; (end = output_.find('\n', scanned_)) != std::string::npos; scanned_ = end + 1) {
            if (output_.compare(scanned_, prefix.size(), prefix) == 0) {
                scanned_ = end + 1;
                return true;
            }
        }
        if (!readMore()) {
            return false;
        }
    }
}

void RunningChild::kill() {
    // pid_ is reset after the child is reaped, so the destructor's call after an explicit kill
    // sends no second signal; output is then drained to end of file.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    while (readMore()) {
    }
}

// 0755: read and search for everyone, write for the owner only.
void OpenToEveryone(const QString& dir) {
    ::chmod(QFile::encodeName(dir).constData(), 0755);
}

QString PublicTempTemplate() {
    // The XXXXXX suffix is the template part that QTemporaryDir replaces.
    return QStringLiteral("/tmp/pemlyn-sigtest-XXXXXX");
}

QString ChildEnv(const char* name) {
    return qEnvironmentVariable(name);
}

}  // namespace pemlyn::test
