#include "platform/launcher.h"

#include <QFileInfo>
#include <QProcess>

namespace pemlyn {

bool ProcessLauncher::start(const QString& fullPath) {
    // Only the full path names the program: no search along PATH, no shell.
    const QFileInfo program(fullPath);
    if (fullPath.isEmpty() || !program.isAbsolute() || !program.isFile() || !program.isExecutable()) {
        return false;
    }
    QProcess process;
    process.setProgram(program.absoluteFilePath());
    process.setWorkingDirectory(program.absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

}  // namespace pemlyn
