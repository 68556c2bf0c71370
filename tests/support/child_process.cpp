/*
 * Runs one test of this same test program in a forked child. The child re-executes the binary with
 * a gtest filter, optionally under setpriv as kNobody, and writes both output streams into one
 * pipe. RunChildTest reads that pipe to its end, then reaps the child and records its exit code or
 * ending signal in a ChildOutcome. RunningChild keeps the child alive instead: waitForLine reads
 * through readMore until a line with a given prefix arrives, and kill, which the destructor also
 * runs, ends the child and reads what is left. The last helpers open a folder to every user, name
 * a template under /tmp and read an environment variable.
 */
#include "support/child_process.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>

namespace pemlyn::test {

namespace {

std::string selfPath() {
    std::array<char, 4096> buffer{};
    // readlink writes no terminating zero, so the length it returns is used as the string size;
    // one byte is held back, and a failure gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

// Starts the test in a child whose output (both streams) can be read from `fd`; false when it could
// not be started.
bool spawn(const std::string& test, const ChildEnvironment& env, bool asNobody, int& pid, int& fd) {
    std::vector<std::string> args;
    if (asNobody) {
        // execv then runs setpriv, which starts this program with real and effective user and
        // group ids set to kNobody and no supplementary groups.
        args = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
                "--regid=" + std::to_string(kNobody), "--clear-groups"};
    }
    args.push_back(selfPath());
    // Tests named DISABLED_ are skipped unless this flag is given, so the filter can select one.
    args.push_back("--gtest_also_run_disabled_tests");
    args.push_back("--gtest_filter=" + test);
    int out[2];
    if (::pipe(out) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    // In the child, descriptors 1 and 2 both point at the pipe's write end, and both pipe
    // descriptors are closed so the parent's read ends once the program exits.
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        for (const auto& [name, value] : env) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        // Only this child's own temporary folders: never the parent's home. A folder every user can
        // enter, not the parent's current one (an earlier test may have left it in a removed folder).
        ::unsetenv("PEMLYN_HOME");
        // Exit code 126 marks a failed chdir and 127 a failed execv, and the parent sees either as
        // exitCode.
        if (::chdir("/") != 0) {
            ::_exit(126);
        }
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent has already closed its write end, even when fork failed; while the parent holds a
    // writer, its reads would never see end of file.
    if (child < 0) {
        ::close(out[0]);
        return false;
    }
    pid = child;
    fd = out[0];
    return true;
}

}  // namespace

bool ChildOutcome::passed() const {
    // A clean exit is not enough on its own: the output must also hold gtest's summary line for
    // exactly one passed test.
    return signal == 0 && exitCode == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos;
}

ChildOutcome RunChildTest(const std::string& test, const ChildEnvironment& env, bool asNobody) {
    ChildOutcome outcome;
    int pid = -1;
    int fd = -1;
    // When the start fails, exitCode stays -1, so passed() is false.
    if (!spawn(test, env, asNobody, pid, fd)) {
        outcome.output = "the child could not be started";
        return outcome;
    }
    std::array<char, 4096> buffer{};
    ssize_t n;
    // The pipe is read until end of file before waitpid, so the child never blocks on a full pipe
    // while the parent waits for it.
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
        outcome.output.append(buffer.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    } else if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    return outcome;
}

RunningChild::RunningChild(const std::string& test, const ChildEnvironment& env) {
    spawn(test, env, false, pid_, fd_);
}

RunningChild::~RunningChild() {
    kill();
}

// Each call reads at most 4096 bytes. At end of file or on error it closes fd_ and sets it to -1,
// so later calls return false at once.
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

// scanned_ is where the first line not yet checked begins. Only lines ended by '\n' are tested,
// and the prefix must stand at the line start. With output_ "ready\nx" and prefix "ready", the
// newline is found at 5 and the match is at 0, so scanned_ becomes 6; a later call waits for the
// newline after "x". Returns false when the pipe ends with no such line.
bool RunningChild::waitForLine(const std::string& prefix) {
    for (;;) {
        // Lines that do not match are passed over for good, so each line is tested once.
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

// Setting pid_ to -1 lets a second call, such as the destructor's after an explicit kill, skip the
// signal. The loop after it reads the remaining output into output_.
void RunningChild::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    while (readMore()) {
    }
}

// 0755 lets every user enter and read the folder, including a child running under another user id.
void OpenToEveryone(const QString& dir) {
    ::chmod(QFile::encodeName(dir).constData(), 0755);
}

QString PublicTempTemplate() {
    return QStringLiteral("/tmp/pemlyn-sigtest-XXXXXX");
}

QString ChildEnv(const char* name) {
    return qEnvironmentVariable(name);
}

}  // namespace pemlyn::test
