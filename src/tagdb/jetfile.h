#pragma once
// Legacy Jet databases (Jet 3 and Jet 4 ".mdb" files of the old program and of Access), read through
// libmdb for an import. The file is only ever opened for reading.
//
// libmdb trusts the file: a damaged one can make it loop for ever or read past its buffers. So the
// reading runs in a child process where the system allows it, and a child that dies, hangs or stops
// half-way means a damaged file (3343), never a crash or a hang of the program.
#include "core/error.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

namespace pemlyn {

// Whether the file starts with a Jet or ACE database header. False for a file that cannot be read.
bool IsJetFile(const QString& path);

struct JetColumn {
    QString table;
    QString column;
    bool operator==(const JetColumn&) const = default;
};

// The text and memo columns of the file's own tables (not the system tables), table by table in the
// file's order. Throws PemlynError: 53 missing file, 70 unreadable, 3343 damaged or no Jet file.
std::vector<JetColumn> JetTextColumns(const QString& path);

// Every value of the column, in the table's order; an empty or Null value gives "". Throws as above,
// and 3265 when the table or column is not there.
QStringList ReadJetColumn(const QString& path, const JetColumn& column);

// The column the program's own databases keep their taglines in: "Taglines"."TagText", in any letter
// case. Null when the file has none.
const JetColumn* FindTaglineColumn(const std::vector<JetColumn>& columns);

// How long the reader may stay silent before the file is taken for damaged.
void SetJetReaderTimeout(std::chrono::milliseconds timeout);

}  // namespace pemlyn
