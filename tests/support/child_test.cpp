/*
 * Runs one test of this program in a forked child and collects its joined output and how it ended.
 * The child re-executes /proc/self/exe with a gtest filter, optionally through setpriv with fixed
 * ids and no supplementary groups. The environment pairs are turned into std::string before the
 * fork, so the child only passes ready strings to setenv. The parent reads the pipe to its end,
 * then reaps the child and stores its exit code or ending signal.
 */
#include "support/child_test.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace pemlyn::test {

bool ChildOutcome::passed() const {
    // A filter that matched nothing also exits 0: the test must really have run.
    return signal == 0 && exitCode == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos;
}

ChildOutcome RunDisabledTest(const std::string& test, const std::vector<std::pair<QString, QString>>& env,
                             bool asNobody) {
    ChildOutcome outcome;
    std::array<char, 4096> self{};
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    // Every early return leaves exitCode at -1 and puts the reason in output, so passed() is
    // false.
    if (length <= 0) {
        outcome.output = "no path of this program";
        return outcome;
    }
    std::vector<std::string> args;
    if (asNobody) {
        args = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    args.emplace_back(self.data(), static_cast<size_t>(length));
    args.emplace_back("--gtest_also_run_disabled_tests");
    args.emplace_back("--gtest_filter=" + test);
    std::vector<std::pair<std::string, std::string>> variables;
    for (const auto& [name, value] : env) {
        variables.emplace_back(name.toStdString(), value.toStdString());
    }

    int out[2];
    if (::pipe(out) != 0) {
        outcome.output = "pipe failed";
        return outcome;
    }
    const pid_t pid = ::fork();
    // Both output streams of the child go into one pipe, and its own copies of the pipe
    // descriptors are closed.
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        for (const auto& [name, value] : variables) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::unsetenv("PEMLYN_HOME");  // the child makes its own
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent's write end is closed above even when fork failed, so the read loop below can see
    // end of file.
    if (pid < 0) {
        ::close(out[0]);
        outcome.output = "fork failed";
        return outcome;
    }
    std::array<char, 4096> buffer{};
    ssize_t n;
    // Reading until end of file comes before waitpid, so the child cannot block on a full pipe.
    while ((n = ::read(out[0], buffer.data(), buffer.size())) > 0) {
        outcome.output.append(buffer.data(), static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal ending leaves exitCode at -1; a normal exit leaves signal at 0.
    if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    } else if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    return outcome;
}

}  // namespace pemlyn::test
