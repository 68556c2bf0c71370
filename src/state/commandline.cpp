#include "state/commandline.h"

namespace pemlyn {

// Lower-cased and compared, not case-folded: folding would also take look-alikes such as "ſtart".
bool IsStartCommand(const QString& commandLine) {
    return commandLine.toLower() == QLatin1String("start");
}

bool IsCommandLineRun(const QString& commandLine) {
    const QString word = commandLine.toLower();
    return word == QLatin1String("start") || word == QLatin1String("unload");
}

}  // namespace pemlyn
