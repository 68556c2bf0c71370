#pragma once
// The real main window over a test run: scripted dialogs, a temporary home and settings store, and
// tagline databases made through the engine.
#include "dialog_test_support.h"
#include "engine/engine.h"
#include "support/tagline_files.h"
#include "support/temp_settings.h"
#include "support/test_app.h"
#include "ui/mainhandlers.h"
#include "widgets/binders.h"
#include "widgets/mainwindow.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace pemlyn::test {

// The main window of a test run, not yet loaded.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest() {
        guiApp();
        settings = std::make_unique<TempSettings>(*t.app);
        window = std::make_unique<MainWindow>(*t.app);
    }
    ~MainWindowTest() override {
        window.reset();
        QCoreApplication::processEvents();
    }

    FrmMain& form() { return t->frmMain; }

    // Loads frmMain over the default database holding `texts`, and shows the window.
    void loadAndShow(const QStringList& texts) {
        makeTaglineFile(t.path(QStringLiteral("Pemlyn32.mdb")), texts);
        form().load();
        ASSERT_TRUE(form().isLoaded());
        ASSERT_EQ(t->gSig.DBIsOpen, -1);
        form().setVisible(true);
        QCoreApplication::processEvents();
    }

    template <class W = QWidget>
    W* control(const QString& name) {
        W* widget = window->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // The action of the menu bar (or a sub-menu) bound to `item`.
    QAction* actionFor(const MenuItemState& item) {
        for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
            if (menuItemOf(action) == &item) {
                return action;
            }
        }
        return nullptr;
    }

    TestApp t;
    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<MainWindow> window;
};

}  // namespace pemlyn::test
