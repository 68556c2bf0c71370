#pragma once
// The main window bound to frmMain: every control at its designed place, the menu bar, the status
// bars and the tray icon. Built before or after the form is loaded: it takes the form's state.
#include "state/appcontext.h"

#include <QMainWindow>

#include <vector>

class QSystemTrayIcon;

namespace pemlyn {

class DataNavigator;
class FindBar;
class StatusBarWidget;
class TaglineCombo;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(AppContext& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppContext& app() const { return app_; }
    // The area below the menu bar that holds the controls (design::frmMainClient).
    QWidget* clientArea() const { return client_; }
    StatusBarWidget* topStatusBar() const { return sbTop_; }
    StatusBarWidget* mainStatusBar() const { return sbMain_; }
    DataNavigator* navigator() const { return navigator_; }
    TaglineCombo* taglineList() const { return taglines_; }
    FindBar* findBar() const { return findBar_; }
    QSystemTrayIcon* trayIcon() const { return tray_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // How a control follows a client area larger than designed.
    struct Anchor {
        enum Across { Stretch, Spread, Right };
        enum Down { None, Upper, Lower, All };  // none, the upper or lower half of the extra height, all
        QWidget* widget;
        QRect design;
        int frameWidth;  // the designed width of what holds it
        Across across;
        Down move;
        Down grow;
    };

    void buildControls();
    void anchorControls();
    void relayout();
    // The client area's size in pixels for the form's size in twips; the user's resizing reported.
    QSize clientSizeFor(const FrmMain& f) const;
    void followClientSize();
    void reportClientSize();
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
    QSize designClient_;
    std::vector<Anchor> anchors_;
    bool followingUser_ = false;
    StatusBarWidget* sbTop_ = nullptr;
    StatusBarWidget* sbMain_ = nullptr;
    DataNavigator* navigator_ = nullptr;
    TaglineCombo* taglines_ = nullptr;
    FindBar* findBar_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace pemlyn
