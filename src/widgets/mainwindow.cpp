#include "widgets/mainwindow.h"

#include "app/closing.h"
#include "ui/mainhandlers.h"
#include "widgets/binders.h"
#include "widgets/classicfont.h"
#include "widgets/classicwidgets.h"
#include "widgets/designcolour.h"
#include "widgets/findbar.h"
#include "widgets/helpwindow.h"
#include "widgets/pictures.h"
#include "widgets/statusbarwidget.h"
#include "widgets/taglinelist.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSessionManager>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QSystemTrayIcon>

namespace pemlyn {

namespace {

void setCaptionColour(QWidget* frame, const QColor& colour) {
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);  // some styles draw group box titles in this role
    frame->setPalette(palette);
}

const char* const kHelpContextProperty = "pemlynHelpContextId";

void setHelpTopic(QWidget* widget, const ControlState& state) {
    widget->setProperty(kHelpContextProperty, state.helpContextId());
    if (state.helpContextId() != 0) {
        const QString text = helpTopicText(state.helpContextId());
        if (!text.isEmpty()) {
            widget->setWhatsThis(text);
        }
    }
}

}  // namespace

MainWindow::MainWindow(AppContext& app, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      app_(app) {
    initPemlynResources();
    setObjectName(app.frmMain.name());
    setFont(classicUiFont());
    setWindowIcon(pemlynIcon());

    menuBar()->setNativeMenuBar(false);
    FrmMain& f = app.frmMain;
    const std::vector<MenuItemState*> menus = {&f.mnuFile, &f.mnuDB, &f.mnuSetup, &f.mnuOptions, &f.mnuHelp};
    bindMenuBar(menuBar(), menus);
    menuKeys_ = accessKeysOf(menus);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        menu->installEventFilter(this);  // F1 on a menu item
    }

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("clientArea"));
    designClient_ =
        twipsRect(0, 0, design::frmMainClient.width, design::frmMainClient.height, client_).size();
    client_->setMinimumSize(designClient_);
    setCentralWidget(client_);
    buildControls();
    anchorControls();

    // The menu bar and the client area at its designed size, and never smaller. Sized now, so that
    // the load can centre it before it is first shown.
    const QSize designed(designClient_.width(), menuBar()->sizeHint().height() + designClient_.height());
    setMinimumSize(designed);
    resize(designed);
    layout()->activate();
    client_->installEventFilter(this);
    connect(&f, &FormState::changed, this, &MainWindow::followClientSize);

    buildTray();
    buildKeys();
    // The desktop's session is ending: keep the settings before it closes the window or ends the run.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { KeepForSessionEnd(app_); });

    bindForm(this, f);
}

void MainWindow::buildKeys() {
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, &MainWindow::enterMenuBar);
    taglines_->lineEdit()->installEventFilter(this);
    // Finding a tagline: Ctrl+F opens the bar (as the context menu's item does), F3 and Shift+F3
    // go on from anywhere in the window.
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, [this] { app_.frmMain.cmnuFind.press(); });
    for (const bool forward : {true, false}) {
        auto* again =
            new QShortcut(forward ? QKeySequence(Qt::Key_F3) : QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
        connect(again, &QShortcut::activated, this, [this, forward] {
            if (app_.frmMain.dbcTagline.enabled()) {
                findBar_->findAgain(forward);
            }
        });
    }
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { ShowControlHelp(app_, focusedHelpTopic()); });
}

void MainWindow::enterMenuBar() {
    for (QAction* action : menuBar()->actions()) {
        if (action->isVisible() && action->isEnabled()) {
            menuBar()->setActiveAction(action);
            return;
        }
    }
}

int MainWindow::focusedHelpTopic() const {
    // The control or the control that holds the focused part (the list's edit line).
    for (const QWidget* widget = QApplication::focusWidget(); widget && widget != this;
         widget = widget->parentWidget()) {
        if (const int topic = widget->property(kHelpContextProperty).toInt(); topic != 0) {
            return topic;
        }
    }
    return 0;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        relayout();
        reportClientSize();
        return false;
    }
    // Ctrl+Z in the tagline list: the typing first, as in any text; then the last delete.
    if (taglines_ && watched == taglines_->lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo) &&
        !taglines_->lineEdit()->isUndoAvailable()) {
        if (app_.frmMain.dbcTagline.enabled()) {
            app_.frmMain.cmnuUndoDelete.press();
        }
        return true;
    }
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        const MenuItemState* item = menuItemOf(menu->activeAction());
        const int topic = item ? item->helpContextId() : 0;
        // Help opens over the window, not under a menu that waits for a choice.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        ShowControlHelp(app_, topic);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::reportError(const PemlynError& error) {
    const QString text = error.description().isEmpty() ? QStringLiteral("Error # %1").arg(error.number())
                                                       : error.description();
    app_.dialogs().MsgBox(text, 16, QStringLiteral("Pemlyn"));
}

void MainWindow::buildControls() {
    FrmMain& f = app_.frmMain;
    QWidget* c = client_;
    auto place = [](QWidget* widget, const ControlState& state, double left, double top, double width,
                    double height) {
        widget->setObjectName(state.name());
        widget->setGeometry(twipsRect(left, top, width, height, widget));
        setHelpTopic(widget, state);
    };
    auto frame = [&](FrameState& state, const QColor& colour, double left, double top, double width,
                     double height) {
        auto* box = new ClassicFrame(c);
        place(box, state, left, top, width, height);
        setCaptionColour(box, colour);
        bindFrame(box, state);
        return box;
    };
    // Menus win the access keys they share with buttons. "Clear &Editor" gives its E to "&Edit":
    // a key that two buttons share would only move the focus between them, and the one that
    // clears the signature body must not be pressed by a key meant for the other.
    auto button = [&](QWidget* parent, ButtonState& state, double left, double top, double width,
                      double height, const QString& alsoTaken = QString()) {
        auto* b = new QPushButton(parent);
        b->setAutoDefault(false);
        place(b, state, left, top, width, height);
        bindButton(b, state, menuKeys_ + alsoTaken);
        return b;
    };
    auto textBox = [&](QWidget* parent, TextBoxState& state, const QColor& background, const QColor& text,
                       double left, double top, double width, double height) {
        auto* edit = new QPlainTextEdit(parent);
        place(edit, state, left, top, width, height);
        styleTextBox(edit, background, text, ScrollBars::Vertical, false);
        bindTextBox(edit, state);
        return edit;
    };
    const QColor blue = designColour(design::colour::Blue);
    const QColor green = designColour(design::colour::Green);
    const QColor lightGrey = designColour(design::colour::LightGrey);
    const QColor window = palette().color(QPalette::Base);
    const QColor windowText = palette().color(QPalette::Text);

    // The draft and its buttons.
    ClassicFrame* draft = frame(f.fraSigWithTag, blue, 105, -15, 7080, 1860);
    textBox(draft, f.txtDisplay, lightGrey, blue, 90, 240, 6900, 1215);
    button(draft, f.cmdReload, 135, 1485, 1095, 300);
    button(draft, f.cmdSignatureDisplay, 1485, 1485, 1095, 300);
    button(draft, f.cmdSaveSig, 2880, 1485, 1095, 300);
    button(draft, f.cmdSignatureClear, 4320, 1485, 1095, 300, accessKeyOf(f.cmdEdit.caption()));
    button(draft, f.cmdTimer, 5760, 1485, 1095, 300);

    // The signature editor.
    ClassicFrame* editor =
        frame(f.fraSignatureName, designColour(design::colour::DarkRed), 105, 1860, 7080, 1455);
    QPlainTextEdit* signatureEditor =
        textBox(editor, f.txtSignatureEditor, window, windowText, 90, 225, 6900, 1110);

    // The tagline database.
    ClassicFrame* database = frame(f.fraTaglineDB, green, 105, 3315, 7080, 1740);
    auto report = [this](const PemlynError& error) { reportError(error); };
    taglines_ = new TaglineCombo(f.dbcTagline, report, database);
    place(taglines_, f.dbcTagline, 75, 270, 6900, 315);
    {
        QPalette palette = taglines_->palette();
        palette.setColor(QPalette::Base, lightGrey);
        palette.setColor(QPalette::Text, green);
        taglines_->setPalette(palette);
        // The open list: the designed colours for its rows, the toolkit's highlight (green on a
        // pale highlight cannot be read) and the toolkit's scroll bar.
        QAbstractItemView* list = taglines_->view();
        QPalette rows = palette;
        const QPalette standard = QApplication::palette(list);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            rows.setColor(group, QPalette::Highlight, standard.color(group, QPalette::Highlight));
            rows.setColor(group, QPalette::HighlightedText, standard.color(group, QPalette::HighlightedText));
        }
        list->setPalette(rows);
        list->setItemDelegate(new QStyledItemDelegate(list));
        keepToolkitColours(list->verticalScrollBar());
        keepToolkitColours(list->horizontalScrollBar());
    }
    textBox(database, f.txtTaglineEdit, window, windowText, 90, 630, 6900, 690);
    navigator_ = new DataNavigator(f.dtaTagline, report, database);
    place(navigator_, f.dtaTagline, 120, 1365, 1140, 300);
    {
        QPalette palette = navigator_->palette();
        palette.setColor(QPalette::WindowText, windowText);
        navigator_->setPalette(palette);
    }
    button(database, f.cmdAdd, 1350, 1365, 960, 300);
    button(database, f.cmdEdit, 2475, 1365, 960, 300);
    button(database, f.cmdCancel, 3600, 1365, 960, 300);
    button(database, f.cmdVariable, 4785, 1365, 960, 300);
    button(database, f.cmdDelete, 5940, 1365, 960, 300);
    // Over the top of the editor box, right under the list, while it is open.
    findBar_ = new FindBar(app_, taglines_, database);
    findBar_->setGeometry(twipsRect(75, 600, 6900, 360, findBar_));
    {
        // On the frame's top edge, across from its caption, like a second caption.
        auto* count = new QLabel(database);
        place(count, f.lblTagCount, 6090, 0, 900, 225);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        count->setAutoFillBackground(true);
        setCaptionColour(count, green);
        bindLabel(count, f.lblTagCount);
    }

    // The status bars: the signature file and database above, timer, modes, date and time below.
    auto now = [this] { return app_.clock().now(); };
    using P = StatusPanel;
    std::vector<P> top(2);
    for (P& panel : top) {
        panel.sizing = P::Sizing::Spring;
        panel.designTwips = 3525;
    }
    sbTop_ = new StatusBarWidget(f.sbTop, top, now, c);
    place(sbTop_, f.sbTop, 0, 5070, 7320, 375);

    std::vector<P> main(5);
    main[0].sizing = P::Sizing::Contents;
    main[0].minimumTwips = 750;
    main[0].picture = svgPixmap(pictures::kAlarmClock, QSize(16, 16));
    for (int i : {1, 2}) {
        main[static_cast<size_t>(i)].sizing = P::Sizing::Spring;
        main[static_cast<size_t>(i)].minimumTwips = 750;
        main[static_cast<size_t>(i)].designTwips = 2385;
    }
    main[3].content = P::Content::Date;
    main[3].sizing = P::Sizing::Contents;
    main[3].minimumTwips = 750;
    main[4].content = P::Content::Time;
    main[4].sizing = P::Sizing::Contents;
    main[4].minimumTwips = 750;
    main[4].alignment = Qt::AlignLeft;
    sbMain_ = new StatusBarWidget(f.sbMain, main, now, c);
    place(sbMain_, f.sbMain, 0, 5445, 7320, 375);

    // The window opens ready for typing the signature body.
    signatureEditor->setFocus(Qt::OtherFocusReason);
}

void MainWindow::anchorControls() {
    using A = Anchor;
    // How each control follows a larger client area: the two signature boxes share the extra height,
    // the frames and boxes take the extra width, the buttons keep their places across their frames,
    // the tagline frame and the status bars move down.
    // clang-format off
    const struct {
        const char* name;
        A::Across across;
        A::Down move;
        A::Down grow;
    } rules[] = {
        {"fraSigWithTag",       A::Stretch, A::None,  A::Upper},
        {"txtDisplay",          A::Stretch, A::None,  A::Upper},
        {"cmdReload",           A::Spread,  A::Upper, A::None},
        {"cmdSignatureDisplay", A::Spread,  A::Upper, A::None},
        {"cmdSaveSig",          A::Spread,  A::Upper, A::None},
        {"cmdSignatureClear",   A::Spread,  A::Upper, A::None},
        {"cmdTimer",            A::Spread,  A::Upper, A::None},
        {"fraSignatureName",    A::Stretch, A::Upper, A::Lower},
        {"txtSignatureEditor",  A::Stretch, A::None,  A::Lower},
        {"fraTaglineDB",        A::Stretch, A::All,   A::None},
        {"dbcTagline",          A::Stretch, A::None,  A::None},
        {"txtTaglineEdit",      A::Stretch, A::None,  A::None},
        {"findBar",             A::Stretch, A::None,  A::None},
        {"dtaTagline",          A::Spread,  A::None,  A::None},
        {"cmdAdd",              A::Spread,  A::None,  A::None},
        {"cmdEdit",             A::Spread,  A::None,  A::None},
        {"cmdCancel",           A::Spread,  A::None,  A::None},
        {"cmdVariable",         A::Spread,  A::None,  A::None},
        {"cmdDelete",           A::Spread,  A::None,  A::None},
        {"lblTagCount",         A::Right,   A::None,  A::None},
        {"sbTop",               A::Stretch, A::All,   A::None},
        {"sbMain",              A::Stretch, A::All,   A::None},
    };
    // clang-format on
    for (const auto& rule : rules) {
        auto* widget = client_->findChild<QWidget*>(QLatin1String(rule.name));
        Q_ASSERT(widget);
        anchors_.push_back(
            {widget, widget->geometry(), widget->parentWidget()->width(), rule.across, rule.move, rule.grow});
    }
}

void MainWindow::relayout() {
    // The extra room beyond the design; at the designed size every control stands where it was placed.
    const int dx = std::max(0, client_->width() - designClient_.width());
    const int dy = std::max(0, client_->height() - designClient_.height());
    auto share = [dy](Anchor::Down part) {
        switch (part) {
            case Anchor::None:
                return 0;
            case Anchor::Upper:
                return dy / 2;
            case Anchor::Lower:
                return dy - dy / 2;
            case Anchor::All:
                return dy;
        }
        return 0;
    };
    for (const Anchor& a : anchors_) {
        QRect r = a.design;
        switch (a.across) {
            case Anchor::Stretch:
                r.setWidth(r.width() + dx);
                break;
            case Anchor::Spread:
                // Its middle at the same fraction of the frame's width as designed.
                r.translate(static_cast<int>(std::lround(dx * (r.left() + r.width() / 2.0) / a.frameWidth)),
                            0);
                break;
            case Anchor::Right:
                r.translate(dx, 0);
                break;
        }
        r.translate(0, share(a.move));
        r.setHeight(r.height() + share(a.grow));
        a.widget->setGeometry(r);
    }
}

QSize MainWindow::clientSizeFor(const FrmMain& f) const {
    // The designed size in twips is the designed size in pixels, whatever the rounding.
    const int width = f.clientWidth() <= design::frmMainClient.width
                          ? designClient_.width()
                          : twipsToPixelsX(f.clientWidth(), client_);
    const int height = f.clientHeight() <= design::frmMainClient.height
                           ? designClient_.height()
                           : twipsToPixelsY(f.clientHeight(), client_);
    return QSize(std::max(width, designClient_.width()), std::max(height, designClient_.height()));
}

// Hidden while the whole window still stands. QWidget's own destructor would hide it after this
// class's parts are gone, and the form, which hears of the hiding, answers through them.
MainWindow::~MainWindow() {
    hide();
}

void MainWindow::followClientSize() {
    if (followingUser_) {
        return;
    }
    const QSize want = clientSizeFor(app_.frmMain);
    if (want != client_->size()) {
        resize(size() + (want - client_->size()));
        // A window not yet shown lays its parts out when it is.
        if (!isVisible()) {
            client_->resize(want);
        }
    }
}

void MainWindow::reportClientSize() {
    FrmMain& f = app_.frmMain;
    if (clientSizeFor(f) == client_->size()) {
        return;
    }
    const QSize size = client_->size();
    followingUser_ = true;
    f.setClientSize(size.width() <= designClient_.width() ? design::frmMainClient.width
                                                          : pixelsToTwipsX(size.width(), client_),
                    size.height() <= designClient_.height() ? design::frmMainClient.height
                                                            : pixelsToTwipsY(size.height(), client_));
    followingUser_ = false;
}

void MainWindow::buildTray() {
    FrmMain& f = app_.frmMain;
    tray_ = new QSystemTrayIcon(pemlynIcon(), this);
    tray_->setObjectName(f.TrayIcon1.name());
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
            case QSystemTrayIcon::Trigger:
            case QSystemTrayIcon::DoubleClick:
                TrayIcon1_Restore(app_);
                break;
            case QSystemTrayIcon::Context:
                TrayIcon1_Menu(app_);
                break;
            default:
                break;
        }
    });
    connect(&f.TrayIcon1, &ControlState::changed, this, &MainWindow::syncTray);
    connect(&f, &FormState::unloaded, tray_, &QSystemTrayIcon::hide);
    syncTray();
}

void MainWindow::syncTray() {
    const ControlState& icon = app_.frmMain.TrayIcon1;
    tray_->setToolTip(icon.text());
    // In the notification area from the moment the load gives it its tip, for the whole run.
    const bool show = icon.visible() && !icon.text().isEmpty() && QSystemTrayIcon::isSystemTrayAvailable();
    if (show != tray_->isVisible()) {
        tray_->setVisible(show);
    }
}

}  // namespace pemlyn
