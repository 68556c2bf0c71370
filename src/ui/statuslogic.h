#pragma once
// The three information windows: status summary, About, and the hidden thanks window. Each builds
// its texts once while it loads and changes no state of the program.
#include "app/appcontext.h"
#include "ui/forms/dialogforms.h"

#include <QDate>
#include <QString>

namespace pemlyn {

// txtStatusSig: the body, CR LF, the tagline, CR LF.
QString StatusSignatureText(const QString& signature, const QString& tag);
// lblStatus: the six settings lines joined by CR LF, none after the last.
QString StatusSettingsText(const AppState& state);

// "1.0.3"
QString VersionText();
// The system's long date format.
QString LongDate(const QDate& day);
QString AboutText(const QDate& today);
QString CopyrightText();
QString ThanksText(const QDate& today);

// Install the load and click handlers on a freshly created form.
void WireFrmStatus(AppContext& app, FrmStatus& form);
void WireFrmAbout(AppContext& app, FrmAbout& form);
// `about` is the About window the thanks window replaces; it may be null.
void WireFrmSurprise(AppContext& app, FrmSurprise& form, FrmAbout* about);

// Create, wire and show the window modally; return once it has been unloaded.
void ShowStatusWindow(AppContext& app);
void ShowAboutWindow(AppContext& app);

}  // namespace pemlyn
