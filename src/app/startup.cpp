#include "app/startup.h"

#include "app/settings.h"
#include "forms/formplacement.h"

namespace pemlyn {

void frmMain_Load(AppContext& app) {
    FrmMain& f = app.frmMain;
    app.gSig.DBIsOpen = 0;
    app.state.gSigCachePath = app.programDir + QStringLiteral("/QV-0032.SMV");
    app.state.gTagCachePath = app.programDir + QStringLiteral("/QV-0033.SMV");

    CenterForm(f, 0, app.screen());
    // Shown only as pop-up menus.
    f.cmnuContext.setVisible(false);
    f.mnuHolder.setVisible(false);
    f.TrayIcon1.setText(QStringLiteral("Ostrel's Signature Generator"));

    LoadSettings(app);
    app.gSig.ReadTag();
    app.gSig.StripSig();

    f.setCaption(QStringLiteral("Ostrel's Signature Generator"));
    f.cmdTimer.setCaption(QStringLiteral("Start Timer"));

    const QString dbFileName = app.gSig.DBFileName;
    app.gSig.OpenDB(dbFileName);
    f.txtTaglineEdit.setText(QString());
}

}  // namespace pemlyn
