#include "state/appcontext.h"

#include <QDir>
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
    state.lastChangeTime = this->ports.clock->now();
}

QString ResolveProgramDir() {
    QString dir = qEnvironmentVariable("PEMLYN_HOME");
    if (dir.isEmpty()) {
        dir =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pemlyn");
    }
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    QDir().mkpath(dir);
    return dir;
}

QString UserCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Pemlyn");
}

}  // namespace pemlyn
