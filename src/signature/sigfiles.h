#pragma once
// The module procedure FileExists, and the box for a file that exists but could not be read.
#include "core/error.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace pemlyn {

class AppContext;

// -1 when `path` names a file (not a folder or a device) that can be opened for reading, else 0.
// Never reports anything and never blocks.
int16_t FileExists(const QString& path);

// Reports a failed read of a file that FileExists had found, in the manner of SaveSig's boxes.
void ReportReadError(AppContext& app, const QString& path, const PemlynError& error);

// Removes leading and trailing blanks only; tabs and line breaks stay.
QString TrimBlanks(const QString& text);

// A record number ("ID") as the 32-bit integer the program holds it in; 6 (overflow) beyond that.
int32_t RecordNumber(const QVariant& id);

}  // namespace pemlyn
