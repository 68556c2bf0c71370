#pragma once
// Ends the event loop once the watched window has painted: with PEMLYN_QUIT_AFTER_FIRST_PAINT=1 the
// program times its start to the first paint of the main window, without the closing sequence. The
// benchmark's bare window uses the same hook, so the two are timed to the same point.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace pemlyn {

class QuitAfterPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            // After the rest of this paint pass.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool done_ = false;
};

}  // namespace pemlyn
