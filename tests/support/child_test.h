#pragma once
// Runs one disabled test of this very test program in a child process: one that may end itself by a
// signal in the middle of its work, or one that must run as the unprivileged user "nobody" (root
// ignores permission bits).
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace pemlyn::test {

struct ChildOutcome {
    int exitCode = -1;  // when it exited; 0 for a passed test
    int signal = 0;     // the signal that ended it, 0 when it exited
    std::string output;
    // It ran the test and passed.
    bool passed() const;
};

// `test` is the full name ("Suite.DISABLED_Name"); `env` is added to the child's environment.
ChildOutcome RunDisabledTest(const std::string& test, const std::vector<std::pair<QString, QString>>& env,
                             bool asNobody = false);

}  // namespace pemlyn::test
