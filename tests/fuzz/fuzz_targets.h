#pragma once
// What the fuzz program feeds its inputs to: the database opener, the text reader, the settings
// reader and the readers of an import's sources, each run as the program runs it, on real files
// in a scratch folder.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace pemlyn::fuzz {

struct Input {
    QString name;
    QByteArray bytes;
};

// What one input did: how it ended ("opened", "refused 3049", ...) and every broken promise found.
struct Outcome {
    QString result;
    QStringList problems;
};

struct Target {
    const char* name;
    // Seeds made with the program's own code (databases need the engine), added to the corpus.
    std::vector<Input> (*seeds)(const QString& scratch);
    Outcome (*run)(const Input& input, const QString& scratch);
    // Mutation works page-wise on databases, byte-wise elsewhere.
    int pageSize;
};

const std::vector<Target>& Targets();

}  // namespace pemlyn::fuzz
