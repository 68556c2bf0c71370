#pragma once
// A print run hands the change of the tagline to the running window instance, the one writer of
// the signature, through a socket of the user's own beside the instance lock. The window answers
// at once (done, with the file it wrote, or why not); the print run waits a second at most.
#include "app/printsig.h"

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace pemlyn {

// Where the instance for `programDir` listens: beside its lock file.
QString HandOffSocketPath(const QString& programDir);

class HandOffServer : public QObject {
  public:
    // Listens while it lives; `next` does the work for each request of the same user.
    HandOffServer(const QString& programDir, std::function<HandOffAnswer()> next);
    ~HandOffServer() override;
    bool listening() const { return fd_ >= 0; }

  private:
    void serve();
    QByteArray path_;
    std::function<HandOffAnswer()> next_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

// Asks the running instance for a new tagline and waits at most `timeoutMs` for its answer.
HandOffAnswer AskRunningInstance(const QString& programDir, int timeoutMs);

}  // namespace pemlyn
