// The widgets module's entry point: the toolkit's application object, the real dialogs and screen,
// and the main window, handed to the program as its window system.
#include "state/appcontext.h"
#include "state/windowsystem.h"
#include "widgets/mainwindow.h"
#include "widgets/modalregistry.h"
#include "widgets/pictures.h"
#include "widgets/qtdialogs.h"
#include "widgets/quitafterpaint.h"

#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

namespace pemlyn {

namespace {

class QtWindowSystem final : public WindowSystem {
  public:
    QtWindowSystem(int* argc, char** argv, const QString& programDir)
        : application_(*argc, argv), dialogs_(programDir) {
        QApplication::setApplicationName(QStringLiteral("Pemlyn"));
        // The window hides in the tray, and boxes may close while it is hidden: the program ends
        // when frmMain unloads, not when its last window closes.
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setStyle(styleWithDeferredOverflowArrow(QApplication::style()));
        initPemlynResources();
        registerDialogWindows();
    }

    ~QtWindowSystem() override {
        // The window before the application object.
        window_.reset();
    }

    Dialogs& dialogs() override { return dialogs_; }
    Screen& screen() override { return screen_; }
    bool systemTrayAvailable() override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void createMainWindow(AppContext& app) override {
        app_ = &app;
        window_ = std::make_unique<MainWindow>(app);
        dialogs_.setMainWindow(window_.get());
        QObject::connect(
            &app.frmMain, &FormState::unloaded, &application_, [] { QCoreApplication::quit(); },
            Qt::QueuedConnection);
        if (qEnvironmentVariableIntValue("PEMLYN_QUIT_AFTER_FIRST_PAINT") == 1) {
            window_->installEventFilter(new QuitAfterPaint(window_.get()));
        }
    }

    void exec() override {
        if (app_ && app_->frmMain.isLoaded()) {
            QApplication::exec();
        }
    }

  private:
    QApplication application_;
    QtDialogs dialogs_;
    QtScreen screen_;
    AppContext* app_ = nullptr;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace

}  // namespace pemlyn

extern "C" Q_DECL_EXPORT pemlyn::WindowSystem* pemlyn_open_window_system(int* argc, char** argv,
                                                                         const QString* programDir) {
    return new pemlyn::QtWindowSystem(argc, argv, programDir ? *programDir : QString());
}
