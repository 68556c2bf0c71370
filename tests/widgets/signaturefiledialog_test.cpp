// The real file dialog as the signature commands set it: the exact filter descriptions, and a
// read-only file refused where the flags ask for it (as "nobody": root may write anything).
#include "mainwindow_support.h"
#include "signature/sigcommands.h"
#include "support/child_process.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace pemlyn::test {
namespace {

// Runs `action` on the modal window once it is open.
void whenModal(std::function<void(QWidget*)> action, int attempts = 300) {
    QTimer::singleShot(10, [action = std::move(action), attempts]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            action(modal);
        } else if (attempts > 0) {
            whenModal(std::move(action), attempts - 1);
        } else {
            ADD_FAILURE() << "no modal window opened";
        }
    });
}

void choose(QFileDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(SignatureFileDialog, SelectShowsTheFiveFiltersWithTheirExactDescriptions) {
    guiApp();
    QTemporaryDir dir;
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    TestApp t;
    QtDialogs dialogs;
    t->ports.dialogs = &dialogs;
    t->programDir = dir.path();
    QStringList shown;
    QString title;
    QString folder;
    bool dotFilesShown = false;
    whenModal([&](QWidget* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(fileDialog, nullptr);
        title = fileDialog->windowTitle();
        folder = fileDialog->directory().absolutePath();
        dotFilesShown = fileDialog->filter().testFlag(QDir::Hidden);
        auto* types = fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < types->count(); ++i) {
            shown << types->itemText(i);
        }
        fileDialog->reject();
    });
    t->frmMain.mnuFileSelect.press();
    qputenv("HOME", oldHome);
    EXPECT_EQ(title, QStringLiteral("Select the Signature File to Use"));
    // On Linux: the home folder, dot files shown, and the Unix names first.
    EXPECT_EQ(folder, QDir(home.path()).absolutePath());
    EXPECT_TRUE(dotFilesShown);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Unix Signatures (.signature, *.sig, *.txt)"),
                                  QStringLiteral("Eudora Primary (signature.pce)"),
                                  QStringLiteral("Eudora Alternate (signatur.alt)"),
                                  QStringLiteral("Pegasus Files (*.PMS)"),
                                  QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(t->state.gNeedSaveAs, -1);
}

// The child, as "nobody": the flags of "Select Signature File" refuse a read-only file and keep the
// dialog open; a writable one is then taken.
TEST(SignatureFileDialogChild, DISABLED_ReadOnlyFileIsRefused) {
    guiApp();
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked.pce"));
    const QString open = dir.filePath(QStringLiteral("open.pce"));
    for (const QString& file : {locked, open}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    QtDialogs dialogs;
    CommonDialogState state;
    state.InitDir = dir.path();
    state.Filter = kSelectSignatureFilter;
    state.FilterIndex = 1;
    state.Flags = 2658308;
    QString refusal;
    bool stayedOpen = false;
    whenModal([&](QWidget* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(fileDialog, nullptr);
        whenModal([&, fileDialog](QWidget* box) {
            if (auto* message = qobject_cast<QMessageBox*>(box)) {
                refusal = message->text();
                message->accept();
            }
            QTimer::singleShot(0, [&, fileDialog] {
                stayedOpen = fileDialog->isVisible();
                fileDialog->reject();
            });
        });
        choose(fileDialog, QStringLiteral("locked.pce"));
    });
    dialogs.ShowOpen(state);
    EXPECT_TRUE(refusal.contains(QStringLiteral("This file is set to read-only."))) << refusal.toStdString();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(state.FileName, QString());

    // The same dialog takes a file that may be written.
    whenModal([](QWidget* modal) { choose(qobject_cast<QFileDialog*>(modal), QStringLiteral("open.pce")); });
    dialogs.ShowOpen(state);
    EXPECT_EQ(QFileInfo(state.FileName), QFileInfo(open));
}

TEST(SignatureFileDialogAsUser, ReadOnlyFileIsRefused) {
    const ChildOutcome child =
        RunChildTest("SignatureFileDialogChild.DISABLED_ReadOnlyFileIsRefused", {}, true);
    EXPECT_TRUE(child.passed()) << child.output;
}

}  // namespace
}  // namespace pemlyn::test
