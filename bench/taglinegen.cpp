/*
 * Turns a record number into a fixed tagline text by hashing it into picks from a word list,
 * writes n such texts into a newly created database through the engine, and keeps one database per
 * name and size for the whole run in a temporary folder that lasts until the program exits.
 */
#include "taglinegen.h"

#include "engine/engine.h"
#include "tagdb/schema.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <map>
#include <utility>

using namespace pemlyn::engine;

namespace {

const char* const kWords[] = {
    "always",  "never",  "coffee", "keyboard",  "cat",         "modem",   "byte",     "program", "error",
    "reboot",  "floppy", "disk",   "mouse",     "printer",     "paper",   "user",     "manual",  "read",
    "the",     "a",      "is",     "not",       "why",         "because", "Monday",   "tagline", "signature",
    "Ärger",   "Straße", "naïve",  "café",      "smörgåsbord", "über",    "jalapeño", "Ωmega",   "fjörd",
    "quantum", "banana", "zebra",  "yesterday", "tomorrow",    "bug",     "feature",  "release", "deadline",
};
// Derived from the array itself, so words can be added without touching the count.
constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);

quint32 mix(quint32 x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace

QString generatedTagline(int id) {
    QStringList words;
    quint32 h = mix(quint32(id) * 2654435761U + 1U);
    // Gives 4 to 9 words, so the list is never empty when its first word is capitalised below.
    const int count = 4 + int(h % 6);
    for (int i = 0; i < count; ++i) {
        // Adding the step index before each rehash makes each pick depend on its position as well
        // as on the id.
        h = mix(h + quint32(i));
        words << QString::fromUtf8(kWords[h % kWordCount]);
    }
    words.first()[0] = words.first()[0].toUpper();
    // The number keeps every text distinct; at the end, so that it barely decides the order.
    return words.join(u' ') + QStringLiteral(" (#%1)").arg(id);
}

void makeTaglineDb(const QString& path, int n) {
    auto ws = DBEngine::Workspaces(0);
    auto db = ws->CreateDatabase(path, QString::fromLatin1(dbLangGeneral));
    pemlyn::CreateTaglineTable(*db);

    auto rs = db->OpenRecordset(QStringLiteral("Taglines"), dbOpenTable);
    // Ids run from 1 to n; for n of zero or less no row is added and the table stays empty.
    for (int id = 1; id <= n; ++id) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("TagText"), generatedTagline(id));
        rs->Update();
    }
    rs->Close();
    db->Close();
}

// The returned reference stays valid because std::map does not move its entries when others are
// added.
const QString& sharedTaglineDb(const char* name, int64_t n) {
    static QTemporaryDir dir;
    static std::map<std::pair<QString, int64_t>, QString> made;
    const auto key = std::make_pair(QString::fromLatin1(name), n);
    auto it = made.find(key);
    if (it == made.end()) {
        const QString path = dir.filePath(QStringLiteral("%1-%2.mdb").arg(key.first).arg(n));
        makeTaglineDb(path, static_cast<int>(n));
        it = made.emplace(key, path).first;
    }
    return it->second;
}

void waitUntilSettled(const QString& path) {
    const QFileInfo file(path);
    // Example: a file last changed 1000 ms ago waits 1500 ms; one changed more than 2.5 s ago does
    // not wait at all.
    const qint64 wait = std::max(file.lastModified(), file.metadataChangeTime()).toMSecsSinceEpoch() + 2500 -
                        QDateTime::currentMSecsSinceEpoch();
    if (wait > 0) {
        QThread::msleep(static_cast<unsigned long>(wait));
    }
}
