#include "ui/widgets/desktop.h"

#include "app/startup.h"
#include "ui/mainhandlers.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/statuswindows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace pemlyn {

namespace {

// Ends the event loop once the watched window has painted.
class QuitAfterPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            // After the rest of this paint pass.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool done_ = false;
};

}  // namespace

Ports DesktopPorts::ports() {
    Ports p;
    p.dialogs = &dialogs;
    p.clock = &clock;
    p.random = &random;
    p.settings = &settings;
    p.events = &events;
    p.screen = &screen;
    return p;
}

void WireApplication(AppContext& app) {
    WireStartup(app);
    WireMainHandlers(app);
}

std::unique_ptr<MainWindow> createMainWindow(AppContext& app) {
    WireApplication(app);
    auto window = std::make_unique<MainWindow>(app);
    if (auto* dialogs = dynamic_cast<QtDialogs*>(app.ports.dialogs)) {
        dialogs->setMainWindow(window.get());
    }
    return window;
}

int runPemlyn(QApplication& qapp) {
    // The window hides in the tray, and boxes may close while it is hidden: the program ends when
    // frmMain unloads, not when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    initPemlynResources();
    registerDialogWindows();

    const QString programDir = ResolveProgramDir();
    DesktopPorts desktop(programDir);
    AppContext app(desktop.ports(), programDir);
    app.state.commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));

    std::unique_ptr<MainWindow> window = createMainWindow(app);
    QObject::connect(
        &app.frmMain, &FormState::unloaded, &qapp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    if (qEnvironmentVariableIntValue("PEMLYN_QUIT_AFTER_FIRST_PAINT") == 1) {
        window->installEventFilter(new QuitAfterPaint(window.get()));
    }

    app.frmMain.load();
    if (!app.frmMain.isLoaded()) {
        return 0;  // the load ran the closing sequence (a command-line run)
    }
    app.frmMain.setVisible(true);
    return qapp.exec();
}

}  // namespace pemlyn
