#pragma once
// Starting the configured program (the mail reader): by its full path, detached, not waited for.
#include "core/ports.h"

namespace pemlyn {

class ProcessLauncher : public Launcher {
  public:
    // False when there is nothing to start, the file is missing or not a program, or the system
    // refused to start it.
    bool start(const QString& fullPath) override;
};

}  // namespace pemlyn
