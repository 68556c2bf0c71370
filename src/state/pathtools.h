#pragma once
// Cutting a full path into its parts; works on the text alone.
#include <QString>

namespace pemlyn {

struct PathParts {
    QString Drive;
    QString Directory;
    QString BaseName;
    QString Extension;
    QString LeafName;
    QString FullPath;
    bool operator==(const PathParts&) const = default;
};

PathParts SplitPath(const QString& path);

}  // namespace pemlyn
