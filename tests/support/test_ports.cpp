/*
 * Bodies of the less trivial test doubles: random numbers fed from a queue, a launcher that checks
 * each start against its script in order, and a shell whose End throws.
 */
#include "support/test_ports.h"

#include <gtest/gtest.h>

namespace pemlyn::test {

double QueuedRandom::Rnd() {
    if (values.empty()) {
        return 0.5;
    }
    double v = values.front();
    values.pop_front();
    return v;
}

ScriptedLauncher::~ScriptedLauncher() {
    for (const auto& [path, result] : script_) {
        ADD_FAILURE() << "expected launch never came: " << path.toStdString();
    }
}

ScriptedLauncher& ScriptedLauncher::expectStart(QString fullPath, bool result) {
    script_.emplace_back(std::move(fullPath), result);
    return *this;
}

bool ScriptedLauncher::start(const QString& fullPath) {
    started << fullPath;
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected launch: \"" << fullPath.toStdString() << "\"";
        return false;
    }
    // A wrong path fails the test but still uses up the front entry and returns its answer, so the
    // later expected starts stay in step.
    auto [path, result] = script_.front();
    script_.pop_front();
    EXPECT_EQ(fullPath.toStdString(), path.toStdString()) << "launched program";
    return result;
}

void ScriptedShell::End(int exitStatus) {
    EXPECT_EQ(endedWith, -1) << "the program ended twice";
    endedWith = exitStatus;
    throw ProgramEnded{exitStatus};
}

}  // namespace pemlyn::test
