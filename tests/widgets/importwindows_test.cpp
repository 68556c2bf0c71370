// The windows of an import: the progress window with Cancel, and the list of a legacy database's
// text columns. Rendered to build/render/ to be looked at.
#include "dialog_test_support.h"
#include "layout_check.h"
#include "widgets/progressdialog.h"
#include "widgets/qtdialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

namespace pemlyn {
namespace {

using test::guiApp;
using test::render;

TEST(ImportWindows, TheProgressWindowShowsItsTextAndBarAndCancelStopsTheWork) {
    guiApp();
    QtProgress progress(nullptr, QStringLiteral("Importing the taglines of fortunes"),
                        QStringLiteral("Import Taglines"));
    QProgressDialog* dialog = progress.dialog();
    // Report returns true while the work may go on. A first report at zero leaves the window
    // hidden.
    EXPECT_TRUE(progress.Report(0, 4000));
    EXPECT_FALSE(dialog->isVisible()) << "short work shows no window";
    // After about half a second of work, the next report must bring the window up.
    QThread::msleep(450);
    EXPECT_TRUE(progress.Report(1000, 4000));
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import Taglines"));
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Importing the taglines of fortunes"));
    const auto* bar = dialog->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    // 1000 of 4000 is a quarter, so the bar's value times 4 must equal its maximum, whatever range
    // the bar is scaled to.
    EXPECT_EQ(bar->value() * 4, bar->maximum());
    render(dialog, QStringLiteral("import_progress"));
    // Every label must be at least as wide as its text needs, or the text is cut off.
    for (const auto* label : dialog->findChildren<QLabel*>()) {
        EXPECT_LE(label->sizeHint().width(), label->width()) << "the text is cut";
    }

    auto* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    // Clicking Cancel makes the next Report return false, which is how the work learns to stop.
    cancel->click();
    EXPECT_FALSE(progress.Report(1256, 4000));
}

TEST(ImportWindows, TheChoiceListsEveryColumnAndAnswersWithTheChosenOne) {
    guiApp();
    QStringList items{QStringLiteral("Table1: A"), QStringLiteral("Table1: B")};
    // 42 items in all, enough to need a long list.
    for (int i = 1; i <= 40; ++i) {
        items << QStringLiteral("Table2: column%1").arg(i);
    }
    const std::unique_ptr<QInputDialog> dialog = CreateChoiceDialog(
        nullptr,
        QStringLiteral(
            "The database old.mdb has no table \"Taglines\" with a field \"TagText\".\r\nChoose the table "
            "and the column that hold the taglines:"),
        QStringLiteral("Import Taglines"), items);
    render(dialog.get(), QStringLiteral("import_choice"));
    auto* combo = dialog->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    // The combo box lists every item as given, with the first one preselected, and cannot be
    // edited, so only a listed column can be chosen.
    EXPECT_EQ(combo->count(), items.size());
    EXPECT_EQ(combo->currentText(), items.front());
    EXPECT_FALSE(combo->isEditable());
    const auto* label = dialog->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // The message passed in uses "\r\n", but the label must show a bare "\n", so the dialog drops
    // the carriage return.
    EXPECT_EQ(label->text(),
              QStringLiteral("The database old.mdb has no table \"Taglines\" with a field "
                             "\"TagText\".\nChoose the table and the column that hold the taglines:"));
    EXPECT_GE(label->width(), label->sizeHint().width());
    // Choosing the third entry must make textValue return that item's exact text.
    combo->setCurrentIndex(2);
    EXPECT_EQ(items.indexOf(dialog->textValue()), 2);
}

}  // namespace
}  // namespace pemlyn
