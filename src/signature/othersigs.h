#pragma once
// Other signature files: besides the main one, each rotation writes the same tagline into every
// signature file the user lists under Options | Other Signature Files... (a work identity, a news
// signature, an HTML signature for Thunderbird or Evolution). Each is made from a template, the
// user's own text or HTML with %TAGLINE% where the tagline goes.
#include "state/appcontext.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pemlyn {

// An HTML template by its extension (.html, .htm): its tagline is HTML-escaped.
bool IsHtmlTemplate(const QString& templateFile);

// The template's text with every %TAGLINE% replaced by `tagline` (escaped for HTML, its line
// breaks then <br>).
QString FillTemplate(const QString& templateText, const QString& tagline, bool html);

// Writes every other signature file with `tagline`, each on its own and atomically, in the
// encoding its file has and with its own line breaks. One that cannot be written does not keep the
// others from being written; the failures are shown in one box. False when one failed.
bool WriteOtherSignatures(AppContext& app, const QString& tagline);

// The one named `name`, letter case ignored.
std::optional<OtherSignature> FindOtherSignature(const AppContext& app, const QString& name);

// Options | Other Signature Files...: the list, where one is added, changed or removed.
void mnuOptionsOtherSigs_Click(AppContext& app);

}  // namespace pemlyn
