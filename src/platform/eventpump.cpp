/*
 * Runs pending events only once an application object exists; otherwise it does nothing.
 */
#include "platform/eventpump.h"

#include <QCoreApplication>

namespace pemlyn {

void QtEventPump::DoEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

}  // namespace pemlyn
