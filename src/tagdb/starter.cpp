#include "tagdb/starter.h"

#include "state/appcontext.h"
#include "tagdb/dbfiles.h"
#include "tagdb/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pemlyn {

// resources/starter/taglines.txt, compiled in.
extern const char kStarterTaglinesText[];

QStringList StarterTaglines() {
    QStringList taglines;
    for (const QByteArray& line : QByteArray(kStarterTaglinesText).split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty()) {
            taglines << text;
        }
    }
    return taglines;
}

void InstallStarterDatabase(AppContext& app) {
    const QString defaultName = app.programDir + QStringLiteral("/Pemlyn32.mdb");
    const QString wanted = app.gSig.DBFileName;
    if (QDir::cleanPath(QFileInfo(wanted).absoluteFilePath()) != QDir::cleanPath(defaultName) ||
        QFileInfo::exists(wanted)) {
        return;
    }
    // Built beside it under another name, then renamed into place: a crash leaves no half database
    // under the name the program opens.
    const QString building = defaultName + QStringLiteral(".new");
    // What a run killed while building left: the file with its logs, which SQLite would otherwise
    // take for the logs of the new file. And logs of a database that is no longer there.
    RemoveDatabaseFiles(building);
    RemoveOrphanCompanions(defaultName);
    try {
        auto db = engine::DBEngine::Workspaces(0)->CreateDatabase(building,
                                                                  QString::fromLatin1(engine::dbLangGeneral));
        CreateTaglineTable(*db);
        auto rs = db->OpenRecordset(QStringLiteral("Taglines"));
        for (const QString& text : StarterTaglines()) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("TagText"), text);
            rs->Update();
        }
        rs->Close();
        db->Close();
    } catch (const PemlynError&) {
        RemoveDatabaseFiles(building);
        return;
    }
    if (!QFile::rename(building, defaultName)) {
        RemoveDatabaseFiles(building);
        return;
    }
    if (app.state.settingsFound) {
        app.dialogs().MsgBox(
            QStringLiteral("The tagline database ") + defaultName +
                QStringLiteral(" was missing.\r\nA new one with the starter taglines was made."),
            mb::Exclamation, QStringLiteral("Tagline Database Missing"));
    }
}

}  // namespace pemlyn
