#pragma once
// The real main window over a test run: scripted dialogs, a temporary home and settings store, and
// tagline databases made through the engine.
#include "dialog_test_support.h"
#include "support/temp_settings.h"
#include "support/test_app.h"
#include "tagdb/engine/engine.h"
#include "ui/mainhandlers.h"
#include "ui/widgets/binders.h"
#include "ui/widgets/desktop.h"
#include "ui/widgets/mainwindow.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace pemlyn::test {

// A tagline database with the program's schema holding `texts` (records 1, 2, 3 ...), closed again.
inline void makeTaglineFile(const QString& path, const QStringList& texts) {
    auto db =
        engine::DBEngine::Workspaces(0)->CreateDatabase(path, QString::fromLatin1(engine::dbLangGeneral));
    auto td = db->CreateTableDef(QStringLiteral("Taglines"));
    auto id = td->CreateField(QStringLiteral("ID"), engine::dbLong);
    id->Attributes = engine::dbAutoIncrField;
    td->AppendField(id);
    td->AppendField(td->CreateField(QStringLiteral("TagText"), engine::dbText, 255));
    db->AppendTableDef(td);
    auto byId = td->CreateIndex(QStringLiteral("RecordID"));
    byId->Required = true;
    byId->AppendField(byId->CreateField(QStringLiteral("ID")));
    td->AppendIndex(byId);
    auto byText = td->CreateIndex(QStringLiteral("PrimaryKey"));
    byText->Primary = true;
    byText->Required = true;
    byText->AppendField(byText->CreateField(QStringLiteral("TagText")));
    td->AppendIndex(byText);
    auto rs = db->OpenRecordset(QStringLiteral("Taglines"));
    for (const QString& text : texts) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("TagText"), text);
        rs->Update();
    }
    rs->Close();
    db->Close();
}

// The main window of a test run, not yet loaded.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest() {
        guiApp();
        settings = std::make_unique<TempSettings>(*t.app);
        window = createMainWindow(*t.app);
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
