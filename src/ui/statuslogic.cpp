/*
 * Builds the texts of the status, about and thanks windows, and wires and shows those modal forms.
 * Each Show function makes a local form, WireForm gives it load and click handlers, then ShowModal
 * runs it. The handlers hold the form and the app by reference, so they are valid only while the
 * form lives. The thanks form is opened from the about form's clock image and unloads the about
 * form as it loads.
 */
#include "ui/statuslogic.h"

#include "forms/formplacement.h"
#include "state/commandline.h"

#include <QLocale>
#include <QStringList>

namespace pemlyn {

namespace {

// Every text built here breaks its lines with CR LF.
const QString kCrLf = QStringLiteral("\r\n");
const QString kFeedbackAddress = QStringLiteral("feedback@pemlyn.example.org");
const QString kHomePage = QStringLiteral("https://pemlyn.example.org/");

}  // namespace

// "Sig" and "Tag" give "Sig\r\nTag\r\n".
QString StatusSignatureText(const QString& signature, const QString& tag) {
    return signature + kCrLf + tag + kCrLf;
}

QString StatusSettingsText(const AppState& state) {
    QStringList lines;
    // Six lines, joined with CR LF and with no break after the last.
    lines << QStringLiteral("Sequencer is set to: ") + state.gSequencer.text();
    lines << QStringLiteral("Frequency is set to: ") + state.gFrequency.text();
    lines << QStringLiteral("Command Line Arguement is: ") +
                 (state.commandLine.isEmpty() ? QStringLiteral("Not Used") : state.commandLine);
    // Only the value 1 reads as disabled; any other value reads as enabled.
    lines << (state.gAlert == 1 ? QStringLiteral("Warning screen on closing is disabled.")
                                : QStringLiteral("Warning screen on closing is enabled (default)."));
    // Either a command-line run or the setting alone is enough to terminate.
    const bool terminates = IsCommandLineRun(state.commandLine) || state.terminateAfterChange();
    lines << (terminates ? QStringLiteral("Pemlyn will terminate after changing tagline.")
                         : QStringLiteral("Pemlyn will not terminate after changing tagline."));
    lines << (state.taglineOn() ? QStringLiteral("Tagline function enabled (default)")
                                : QStringLiteral("Tagline function disabled"));
    return lines.join(kCrLf);
}

// Major 1, minor 2, revision 3 give "1.2.3".
QString VersionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(PEMLYN_VERSION_MAJOR)
        .arg(PEMLYN_VERSION_MINOR)
        .arg(PEMLYN_VERSION_REVISION);
}

// In the system locale's long date format.
QString LongDate(const QDate& day) {
    return QLocale::system().toString(day, QLocale::LongFormat);
}

QString AboutText(const QDate& today) {
    QString text;
    text += kCrLf;
    text += QStringLiteral("Ostrel's Signature Generator");
    text += kCrLf;
    text += QStringLiteral(" Version: ") + VersionText();
    text += kCrLf;
    // Shows the date passed in, which frmAbout_Load takes from the app's clock.
    text += QStringLiteral("Last Update: ") + LongDate(today);
    text += kCrLf + kCrLf;
    text += QStringLiteral("Suggestions and problem reports are welcome: please send them by e-mail to ") +
            kFeedbackAddress;
    text += kCrLf + kCrLf;
    text += QStringLiteral("This is a very simple little program to create Signature files. ");
    text += QStringLiteral("It can sequentially or randomly change the tagline on your sSignature file. ");
    text += QStringLiteral("See the accompaning readme.txt for more information. ");
    text += QStringLiteral("This program should be self-explanatory.");
    text += kCrLf + kCrLf;
    return text;
}

QString CopyrightText() {
    return QStringLiteral("Copyright \u00A9 2026") + kCrLf + QStringLiteral("The Pemlyn project") + kCrLf +
           QStringLiteral("All rights reserved");
}

QString ThanksText(const QDate& today) {
    QString text;
    text += QStringLiteral("Hello, and thank you for using Ostrel's Signature Generator!");
    text += kCrLf + kCrLf;
    text += QStringLiteral(
        "We hope Pemlyn keeps your signature fresh and that its taglines make your readers smile.");
    text += kCrLf + kCrLf;
    text += QStringLiteral("Best wishes from the Pemlyn project,");
    text += kCrLf;
    text += LongDate(today);
    text += kCrLf;
    text += kHomePage;
    return text;
}

void frmStatus_Load(AppContext& app, FrmStatus& form) {
    CenterForm(form, 0, app.screen());
    form.txtStatusSig.setText(StatusSignatureText(app.gSig.Signature, app.gSig.Tag));
    form.lblStatus.setCaption(StatusSettingsText(app.state));
}

void frmAbout_Load(AppContext& app, FrmAbout& form) {
    CenterForm(form, 0, app.screen());
    form.txtCopyRight.setText(CopyrightText());
    form.txtAbout.setText(AboutText(app.clock().today()));
}

void imgClock_DblClick(AppContext& app, FrmAbout& about) {
    // Given the about form, so that its load closes that form.
    FrmSurprise surprise;
    WireForm(app, surprise, &about);
    app.dialogs().ShowModal(surprise);
}

void frmSurprise_Load(AppContext& app, FrmSurprise& form, FrmAbout* about) {
    // A null `about` leaves no other form to close.
    if (about != nullptr) {
        about->unload();
    }
    CenterForm(form, 0, app.screen());
    form.txtMe.setText(ThanksText(app.clock().today()));
}

void WireForm(AppContext& app, FrmStatus& form) {
    // Captured by reference: the form must outlive its showing, as the Show functions keep it
    // until ShowModal returns.
    form.onLoad = [&app, &form] { frmStatus_Load(app, form); };
    form.cmdDone.onClick = [&form] { form.unload(); };
}

void WireForm(AppContext& app, FrmAbout& form) {
    form.onLoad = [&app, &form] { frmAbout_Load(app, form); };
    form.cmdBye.onClick = [&form] { form.unload(); };
    form.imgClock.onClick = [&app, &form] { imgClock_DblClick(app, form); };
}

void WireForm(AppContext& app, FrmSurprise& form, FrmAbout* about) {
    // The pointer is captured by value; the about form it points to must still exist when the load
    // runs.
    form.onLoad = [&app, &form, about] { frmSurprise_Load(app, form, about); };
    form.Image1.onClick = [&form] { form.unload(); };
}

void ShowStatusWindow(AppContext& app) {
    // Destroyed when ShowModal returns, taking its handlers with it.
    FrmStatus form;
    WireForm(app, form);
    app.dialogs().ShowModal(form);
}

void ShowAboutWindow(AppContext& app) {
    FrmAbout form;
    WireForm(app, form);
    app.dialogs().ShowModal(form);
}

}  // namespace pemlyn
