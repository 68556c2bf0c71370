#pragma once
// The main window bound to frmMain: every control at its designed place, the menu bar, the status
// bars and the tray icon. Built before or after the form is loaded: it takes the form's state.
#include "state/appcontext.h"

#include <QMainWindow>

class QSystemTrayIcon;

namespace pemlyn {

class DataNavigator;
class StatusBarWidget;
class TaglineCombo;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(AppContext& app, QWidget* parent = nullptr);

    AppContext& app() const { return app_; }
    // The area below the menu bar that holds the controls (design::frmMainClient).
    QWidget* clientArea() const { return client_; }
    StatusBarWidget* topStatusBar() const { return sbTop_; }
    StatusBarWidget* mainStatusBar() const { return sbMain_; }
    DataNavigator* navigator() const { return navigator_; }
    TaglineCombo* taglineList() const { return taglines_; }
    QSystemTrayIcon* trayIcon() const { return tray_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildTray();
    void buildKeys();
    // F10: the first menu of the bar opens, and the arrow keys move through the bar.
    void enterMenuBar();
    // The help context id of the focused control, or of the control that holds the focused part.
    int focusedHelpTopic() const;
    void reportError(const PemlynError& error);
    void syncTray();

    AppContext& app_;
    QString menuKeys_;  // the access keys of the menu bar's titles
    QWidget* client_ = nullptr;
    StatusBarWidget* sbTop_ = nullptr;
    StatusBarWidget* sbMain_ = nullptr;
    DataNavigator* navigator_ = nullptr;
    TaglineCombo* taglines_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace pemlyn
