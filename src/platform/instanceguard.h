#pragma once
// One running instance per user and program directory, kept by a lock file in the user's runtime
// folder. The lock belongs to a process: when that process has died (a crash, a kill), the lock is
// stale and the next start takes it over.
#include "core/ports.h"

#include <QString>

#include <memory>

class QLockFile;

namespace pemlyn {

class LockFileInstanceGuard : public InstanceGuard {
  public:
    explicit LockFileInstanceGuard(const QString& programDir);
    ~LockFileInstanceGuard() override;

    // Takes the lock on the first call; later calls answer the same.
    bool PrevInstance() override;
    // Gives the lock up (the program is ending).
    void release();

    // The lock file for a program directory: per user, named after the directory.
    static QString lockPath(const QString& programDir);

  private:
    std::unique_ptr<QLockFile> lock_;
    bool asked_ = false;
    bool other_ = false;
};

}  // namespace pemlyn
