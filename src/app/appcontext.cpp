/*
 * Finds the program directory from PEMLYN_HOME, else the per-user data folder, made absolute and
 * created when missing.
 */
#include "app/appcontext.h"

#include <QDir>
#include <QStandardPaths>

namespace pemlyn {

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

}  // namespace pemlyn
