/*
 * Builds one run's context, refusing any null port, and finds the program directory, which is
 * created when missing, and the user's cache folder, which is only named.
 */
#include "state/appcontext.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace pemlyn {

AppContext::AppContext(Ports ports, QString programDir) : ports(ports), programDir(std::move(programDir)) {
    const void* all[] = {ports.dialogs,  ports.clock,  ports.random, ports.settings, ports.launcher,
                         ports.instance, ports.events, ports.screen, ports.shell};
    for (const void* port : all) {
        if (port == nullptr) {
            throw std::invalid_argument("every port must be given");
        }
    }
    // Until a written change replaces it, counting for "Variable" begins when the context is
    // built.
    state.lastChangeTime = this->ports.clock->now();
}

QString ResolveProgramDir() {
    QString dir = qEnvironmentVariable("PEMLYN_HOME");
    if (dir.isEmpty()) {
        dir =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pemlyn");
    }
    // A relative $PEMLYN_HOME counts from the current directory, so "data" run in /home/u gives
    // /home/u/data; cleanPath drops doubled and trailing separators.
    dir = QDir::cleanPath(QDir::isAbsolutePath(dir) ? dir : QDir::currentPath() + QLatin1Char('/') + dir);
    // The folder is there at every run but the first: one call says so.
    if (!QFileInfo(dir).isDir()) {
        QDir().mkpath(dir);
    }
    return dir;
}

QString UserCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Pemlyn");
}

}  // namespace pemlyn
