#pragma once
// Runs one disabled test of this very test program in a child process: as the unprivileged user
// "nobody" (permission bits are ignored for root), or with limits that must not reach the parent.
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace pemlyn::test {

struct ChildResult {
    int exitCode = -1;   // 0 when the child test passed
    std::string output;  // what it printed, for the failure message
};

// `test` is the full name, e.g. "SignatureFileChild.DISABLED_SaveOnReadOnlyFile". `env` is added to
// the child's environment.
ChildResult RunChildTest(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env,
                         bool asNobody);

// A disabled test of this program running in a child process while the parent goes on: to be killed
// in the middle of its work. Killed when it goes out of scope.
class RunningChild {
  public:
    RunningChild(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env);
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    // Waits until the child printed a line starting with `prefix`; false when it ended first.
    bool waitForLine(const std::string& prefix);
    // SIGKILL, then waits for the child's end.
    void kill();
    // What it printed so far.
    const std::string& output() const { return output_; }

  private:
    bool readMore();
    int pid_ = -1;
    int fd_ = -1;
    std::string output_;
    size_t scanned_ = 0;
};

// The user id RunChildTest uses for "nobody".
constexpr unsigned kNobody = 65534;

// A folder under /tmp that "nobody" can reach (a QTemporaryDir alone is private to root).
QString PublicTempTemplate();
// Lets everyone read and search `dir`; only its owner writes it.
void OpenToEveryone(const QString& dir);

// The value of a variable the parent test passed, or "" (the child test then skips).
QString ChildEnv(const char* name);

}  // namespace pemlyn::test
