#pragma once
// One running instance per user and program directory, kept by a lock on a file in the user's runtime
// folder. The lock belongs to the process: the kernel lets it go when the process ends, however it
// ends (a crash, a kill), so nothing a dead instance left behind can keep the next start out. The
// file itself is never removed and its content is never read: an empty or damaged one is no lock.
#include "core/ports.h"

#include <QString>

namespace pemlyn {

class LockFileInstanceGuard : public InstanceGuard {
  public:
    explicit LockFileInstanceGuard(const QString& programDir);
    ~LockFileInstanceGuard() override;
    LockFileInstanceGuard(const LockFileInstanceGuard&) = delete;
    LockFileInstanceGuard& operator=(const LockFileInstanceGuard&) = delete;

    // Takes the lock on the first call; later calls answer the same.
    bool PrevInstance() override;
    // Gives the lock up (the program is ending).
    void release();

    // The lock file for a program directory: per user, named after the directory.
    static QString lockPath(const QString& programDir);

  private:
    QString path_;
    int fd_ = -1;
    bool asked_ = false;
    bool other_ = false;
};

}  // namespace pemlyn
