#include "state/pathtools.h"

namespace pemlyn {

namespace {
// The backslash always; on systems whose own separator is "/", that too, so that a program chosen
// there (/usr/bin/thunderbird) has a name of its own.
bool isSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}
}  // namespace

PathParts SplitPath(const QString& path) {
    PathParts parts;
    QString rest = path;
    // Only the second character decides; "C:" and "a:" alike, whatever the first one is.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':')) {
        parts.Drive = path.left(2);
        rest = path.mid(2);
    }

    // Scan from the right: the first dot met is the extension, the first separator ends the name.
    // Stopping at the separator keeps a dot in a folder name from making an extension.
    qsizetype end = rest.size();  // the remaining text is rest.left(end)
    bool haveExtension = false;
    bool haveSeparator = false;
    for (qsizetype i = rest.size() - 1; i >= 0; --i) {
        const QChar c = rest.at(i);
        if (c == QLatin1Char('.') && !haveExtension) {
            parts.Extension = rest.mid(i, end - i);
            end = i;
            haveExtension = true;
        } else if (isSeparator(c)) {
            parts.BaseName = rest.mid(i + 1, end - i - 1);
            parts.Directory = rest.left(i + 1);
            haveSeparator = true;
            break;
        }
    }
    if (!haveSeparator) {
        parts.BaseName = rest.left(end);
    }

    parts.LeafName = parts.BaseName + parts.Extension;
    parts.FullPath = parts.Drive + parts.Directory + parts.LeafName;
    return parts;
}

}  // namespace pemlyn
