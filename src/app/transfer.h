#pragma once
// `pemlyn --import SOURCE...` and `pemlyn --export FILE`: taglines in and out of the database the
// settings name, for scripts and for users without a display; `pemlyn --check [FILE]` checks and
// repairs that database, or FILE. Boxes go wherever the run's dialogs put
// them (standard error without a display); the summary goes to `out`.
#include "state/appcontext.h"
#include "state/commandline.h"

#include <QByteArray>

#include <functional>

namespace pemlyn {

// Where a transfer's text goes: `out` takes the summary lines, `data` the bytes of `--export -`;
// `input` reads everything from standard input for `--import -` (null: read as bytes up to `limit`).
struct TransferStreams {
    std::function<void(const QString&)> out;
    std::function<void(const QByteArray&)> data;
    std::function<QByteArray(qint64 limit)> input;
};

// Reads the settings, opens their database, imports or exports, and closes it again; the settings
// are not written. The exit status: 0 when the taglines went in or out, 1 otherwise.
int RunTransfer(AppContext& app, const CommandLineRequest& request, const TransferStreams& streams);

}  // namespace pemlyn
