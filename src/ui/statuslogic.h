#pragma once
// The three information windows: status summary, About, and the hidden thanks window. Each builds
// its texts once while it loads and changes no state of the program.
#include "forms/dialogforms.h"
#include "state/appcontext.h"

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

// The windows' load handlers and the clock picture's double-click (which opens the thanks window in
// place of the About window).
void frmStatus_Load(AppContext& app, FrmStatus& form);
void frmAbout_Load(AppContext& app, FrmAbout& form);
void imgClock_DblClick(AppContext& app, FrmAbout& about);
// `about` is the About window the thanks window replaces; it may be null.
void frmSurprise_Load(AppContext& app, FrmSurprise& form, FrmAbout* about);

// The windows' events and controls, each time one is created.
void WireForm(AppContext& app, FrmStatus& form);
void WireForm(AppContext& app, FrmAbout& form);
// `about` is the About window the thanks window replaces; it may be null.
void WireForm(AppContext& app, FrmSurprise& form, FrmAbout* about);

// Create, wire and show the window modally; return once it has been unloaded.
void ShowStatusWindow(AppContext& app);
void ShowAboutWindow(AppContext& app);

}  // namespace pemlyn
