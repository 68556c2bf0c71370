#pragma once
// Real Qt windows for the small forms in tests: a GUI application, and a Dialogs port whose modal
// forms are the registered windows, run in their own event loop as the program runs them.
#include "support/test_app.h"
#include "widgets/modalregistry.h"
#include "widgets/qtdialogs.h"
#include "widgets/statuswindows.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pemlyn::test {

inline QApplication* guiApp() {
    // Other tests of this program may have made the application already.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    registerDialogWindows();
    return app;
}

// Modal forms become real windows; anything else shown is a test failure.
class WindowDialogs : public Dialogs {
  public:
    int MsgBox(const QString& text, int, const QString&) override {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        return mb::Cancel;
    }
    QString InputBox(const QString& prompt, const QString&, const QString&) override {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return {};
    }
    void ShowOpen(CommonDialogState&) override { ADD_FAILURE() << "unexpected file dialog"; }
    void ShowHelp(CommonDialogState&) override { ADD_FAILURE() << "unexpected help"; }
    void PopupMenu(MenuItemState& menu, int) override {
        ADD_FAILURE() << "unexpected menu " << menu.name().toStdString();
    }
    void EnterWhatsThisMode() override { ADD_FAILURE() << "unexpected What's This? mode"; }
    std::unique_ptr<Progress> ShowProgress(const QString& text, const QString&) override {
        ADD_FAILURE() << "unexpected progress window: " << text.toStdString();
        return std::make_unique<SilentProgress>();
    }
    int ChooseItem(const QString& prompt, const QString&, const QStringList&) override {
        ADD_FAILURE() << "unexpected choice: " << prompt.toStdString();
        return -1;
    }

    void ShowModal(FormState& form) override {
        shown.push_back(form.name());
        real_.ShowModal(form);
    }

    std::vector<QString> shown;

  private:
    QtDialogs real_;
};

// Runs `action` once the event loop of the window now opening runs.
inline void whenShown(std::function<void()> action) {
    QTimer::singleShot(0, std::move(action));
}

template <class W = QDialog>
W* openWindow(const QString& formName) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == formName && widget->isVisible()) {
            return qobject_cast<W*>(widget);
        }
    }
    return nullptr;
}

}  // namespace pemlyn::test
