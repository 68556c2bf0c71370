#include "support/tagline_files.h"

namespace pemlyn::test {

using namespace pemlyn::engine;

std::shared_ptr<Database> createTaglineDb(const QString& path, TaglineIndexes indexes) {
    auto db = DBEngine::Workspaces(0)->CreateDatabase(path, QString::fromLatin1(dbLangGeneral));
    CreateTaglineTable(*db, indexes);
    // Complete, as CreateDB completes a new database: opening the table gives the file its name.
    db->OpenRecordset(QStringLiteral("Taglines"))->Close();
    return db;
}

void makeTaglineFile(const QString& path, const QStringList& texts, TaglineIndexes indexes) {
    auto db = createTaglineDb(path, indexes);
    auto rs = db->OpenRecordset(QStringLiteral("Taglines"));
    for (const QString& text : texts) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("TagText"), text);
        rs->Update();
    }
    rs->Close();
    db->Close();
}

}  // namespace pemlyn::test
