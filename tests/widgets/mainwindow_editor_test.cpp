// The tagline editor in the real main window: typing into the editor box and the tagline list and
// clicking the real buttons for one add, one edit and one delete. The window is rendered after each
// to build/render/editor-*.png.
#include "mainwindow_support.h"
#include "support/engine_support.h"
#include "widgets/taglinelist.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace pemlyn::test {
namespace {

class MainWindowEditor : public MainWindowTest {
  protected:
    void click(const QString& name) {
        auto* button = control<QPushButton>(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QPlainTextEdit* editor() { return control<QPlainTextEdit>(QStringLiteral("txtTaglineEdit")); }
    QLineEdit* listEdit() { return window->taglineList()->lineEdit(); }

    // Replaces the text of a box the way a user does: select everything, then type.
    static void typeInto(QWidget* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QCoreApplication::processEvents();
    }

    QStringList stored() {
        auto rs = engine::deref(t->gSig.recordset()).Clone();
        rs->setIndex(QStringLiteral("PrimaryKey"));
        return textsForward(*rs);
    }

    void render(const QString& name) {
        QCoreApplication::processEvents();
        const QString dir = QStringLiteral(PEMLYN_BUILD_DIR "/render");
        QDir().mkpath(dir);
        EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/editor-") + name + QStringLiteral(".png")));
    }
};

TEST_F(MainWindowEditor, AddEditAndDeleteByTypingAndClicking) {
    loadAndShow(
        {QStringLiteral("Don't panic."), QStringLiteral("A bird in the hand is worth two in the bush.")});
    window->activateWindow();
    auto* variable = control<QPushButton>(QStringLiteral("cmdVariable"));

    // Add.
    click(QStringLiteral("cmdAdd"));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Enter your new Tagline here and click on 'Save Tag'"));
    EXPECT_EQ(variable->text(), QStringLiteral("Save Tag"));
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("cmdAdd"))->isEnabled());
    typeInto(editor(), QStringLiteral("Time flies like an arrow."));
    click(QStringLiteral("cmdVariable"));
    EXPECT_EQ(editor()->toPlainText(),
              QStringLiteral("Tagline saved, click the '>|' button above to see it"));
    EXPECT_TRUE(stored().contains(QStringLiteral("Time flies like an arrow.")));
    EXPECT_FALSE(variable->isEnabled());
    EXPECT_EQ(window->taglineList()->count(), 3) << "the list shows the new tagline";
    render(QStringLiteral("add"));

    // Edit: the tagline typed into the list is pasted, then changed in the editor box.
    click(QStringLiteral("cmdEdit"));
    typeInto(listEdit(), QStringLiteral("Don't panic."));
    click(QStringLiteral("cmdVariable"));
    EXPECT_EQ(variable->text(), QStringLiteral("Save Edits"));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Don't panic."));
    EXPECT_EQ(QApplication::focusWidget(), editor()) << "the keyboard goes to the editor box";
    QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor(), QStringLiteral(" Really."));
    click(QStringLiteral("cmdVariable"));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Edits to the tagline have been saved"));
    EXPECT_TRUE(stored().contains(QStringLiteral("Don't panic. Really.")));
    EXPECT_FALSE(stored().contains(QStringLiteral("Don't panic.")));
    render(QStringLiteral("edit"));

    // Delete: the tagline chosen from the list's rows.
    click(QStringLiteral("cmdDelete"));
    TaglineCombo* list = window->taglineList();
    const int row = list->findText(QStringLiteral("Time flies like an arrow."));
    ASSERT_GE(row, 0);
    list->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView* rows = list->view();
    const QModelIndex index = rows->model()->index(row, 0);
    rows->scrollTo(index);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(index).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("Time flies like an arrow."));
    click(QStringLiteral("cmdVariable"));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Tagline deleted!"));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A bird in the hand is worth two in the bush."),
                                     QStringLiteral("Don't panic. Really.")}));
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("cmdAdd"))->isEnabled());
    render(QStringLiteral("delete"));
    EXPECT_TRUE(t.dialogs.shown().empty());
}

// Every caption the multi-purpose button takes fits it.
TEST_F(MainWindowEditor, TheMultiPurposeCaptionsFitTheButton) {
    window->show();
    auto* variable = control<QPushButton>(QStringLiteral("cmdVariable"));
    for (const QString& caption : {QStringLiteral("Save Tag"), QStringLiteral("Paste"),
                                   QStringLiteral("Save Edits"), QStringLiteral("Delete Tag")}) {
        form().cmdVariable.setCaption(caption);
        EXPECT_EQ(variable->text(), caption);
        EXPECT_LE(variable->fontMetrics().horizontalAdvance(caption) + 8, variable->width())
            << caption.toStdString();
    }
}

// Deleting, then Ctrl+Z in the list: the typing is undone first, as in any text, then the deletes,
// the last first; the context menu's item does the same.
TEST_F(MainWindowEditor, CtrlZInTheListAndTheContextItemBringDeletedTaglinesBack) {
    loadAndShow({QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto deleteShown = [this](const QString& text) {
        click(QStringLiteral("cmdDelete"));
        typeInto(listEdit(), text);
        click(QStringLiteral("cmdVariable"));
        ASSERT_EQ(editor()->toPlainText(), QStringLiteral("Tagline deleted!"));
    };
    deleteShown(QStringLiteral("Bravo"));
    deleteShown(QStringLiteral("Charlie"));
    ASSERT_EQ(stored(), QStringList{QStringLiteral("Alpha")});

    // A letter typed into the list is undone first; the next Ctrl+Z brings "Charlie" back.
    listEdit()->setFocus();
    listEdit()->end(false);
    QTest::keyClick(listEdit(), Qt::Key_X);
    const QString typed = listEdit()->text();
    QTest::keyClick(listEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(listEdit()->text(), typed.chopped(1));
    EXPECT_EQ(stored(), QStringList{QStringLiteral("Alpha")});
    QTest::keyClick(listEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie")}));
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("Charlie"));
    EXPECT_EQ(window->taglineList()->currentText(), QStringLiteral("Charlie"));
    EXPECT_EQ(window->taglineList()->count(), 2);

    // "Bravo" through the context menu of the draft box, as the mouse chooses it.
    t.dialogs.expectPopup(QStringLiteral("cmnuContext"), [this](MenuItemState& menu) {
        ASSERT_NE(std::ranges::find(menu.items(), &form().cmnuUndoDelete), menu.items().end());
        EXPECT_EQ(form().cmnuUndoDelete.caption(), QStringLiteral("Undo Delete"));
        EXPECT_TRUE(form().cmnuUndoDelete.enabled());
        form().cmnuUndoDelete.press();
    });
    QWidget* draft = control<QPlainTextEdit>(QStringLiteral("txtDisplay"))->viewport();
    QTest::mousePress(draft, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(draft, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(stored(),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")}));
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("Bravo"));

    // Nothing left to undo: Ctrl+Z changes nothing.
    listEdit()->setFocus();
    QTest::keyClick(listEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stored().size(), 3);
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_TRUE(t.dialogs.shown().size() == 1u);  // the context menu, no box
}

}  // namespace
}  // namespace pemlyn::test
