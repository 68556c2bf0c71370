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

// The user id RunChildTest uses for "nobody".
constexpr unsigned kNobody = 65534;

// A folder under /tmp that "nobody" can reach (a QTemporaryDir alone is private to root).
QString PublicTempTemplate();
// Lets everyone read and search `dir`; only its owner writes it.
void OpenToEveryone(const QString& dir);

// The value of a variable the parent test passed, or "" (the child test then skips).
QString ChildEnv(const char* name);

}  // namespace pemlyn::test
