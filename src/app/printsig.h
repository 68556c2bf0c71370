#pragma once
// `pemlyn --print` and `pemlyn --print --next`: the signature on standard output, for a mail
// program that reads its signature from a command (mutt: set signature="pemlyn --print --next|").
#include "state/appcontext.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>

namespace pemlyn {

struct PrintRequest {
    bool next = false;  // change the tagline first
    QString target;     // the other signature file of that name instead of the signature file
    bool operator==(const PrintRequest&) const = default;
};

// What the running window instance answered a request to change the tagline.
struct HandOffAnswer {
    bool done = false;
    // Done: the signature file it wrote. Not done: why not, for a line on standard error.
    QString text;
};

// Prints the signature file as it holds it and changes nothing; with `next`, first changes the
// tagline as "Change Tag Now!" does and keeps the change as a rotation does (the file, the caches,
// the record and day in the settings). While a window instance runs, the change is its to make:
// `askRunning` hands it over; when that fails the current signature is printed and `say` tells why.
// A mail program always gets a signature and status 0 then. Returns 1, having printed nothing, when
// there is no signature to print (no file chosen, no such file) or the database cannot be opened.
int RunPrint(AppContext& app, const PrintRequest& request, const std::function<HandOffAnswer()>& askRunning,
             const std::function<void(const QByteArray&)>& out,
             const std::function<void(const QString&)>& say);

// The running instance's side: changes the tagline for a print run when the window is idle. Returns
// the signature file written, or why nothing was done; `idle` says whether the window waits for the
// user (no handler running, no box or dialog open).
HandOffAnswer ChangeTagForPrint(AppContext& app, bool idle);

}  // namespace pemlyn
