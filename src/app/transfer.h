#pragma once
// `pemlyn --import FILE` and `pemlyn --export FILE`: taglines in and out of the database the settings
// name, for scripts and for users without a display; `pemlyn --check [FILE]` checks and repairs that
// database, or FILE. Boxes go wherever the run's dialogs put them
// (standard error without a display); the summary goes to `out`.
#include "app/appcontext.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace pemlyn {

struct TransferRequest {
    enum class Kind { Import, Export, Check };
    Kind kind = Kind::Import;
    QString file;
    bool operator==(const TransferRequest&) const = default;
};

// The request of the arguments after the program's name: exactly "--import FILE", "--export FILE",
// "--check" or "--check FILE". Null for anything else.
std::optional<TransferRequest> ParseTransferArguments(const QStringList& arguments);

// Reads the settings, opens their database, imports or exports, and closes it again; the settings
// are not written. The exit status: 0 when the taglines went in or out, 1 otherwise.
int RunTransfer(AppContext& app, const TransferRequest& request,
                const std::function<void(const QString&)>& out);

}  // namespace pemlyn
