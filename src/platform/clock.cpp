/*
 * Reads today's date and the current time from the local clock.
 */
#include "platform/clock.h"

namespace pemlyn {

QDate SystemClock::today() const {
    return QDate::currentDate();
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

}  // namespace pemlyn
