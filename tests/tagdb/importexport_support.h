#pragma once
// What the import and export tests share: a run with an open database, the boxes the two commands
// show, and small helpers. Each test file has its own copy.
#include "support/child_process.h"
#include "support/engine_support.h"
#include "support/test_app.h"
#include "tagdb/importexport.h"
#include "tagdb/importmenu.h"
#include "tagdb/jetfile.h"
#include "tagdb/taglinefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

const QString kImportTitle = QStringLiteral("Import Taglines");
const QString kExportTitle = QStringLiteral("Export Taglines");
const QString kJetDir = QStringLiteral(PEMLYN_FIXTURES_DIR "/jet/");
const QString kFortunesDir = QStringLiteral("/usr/share/games/fortunes/");

QString summary(long added, long duplicates, long unusable) {
    return QStringLiteral(
               "Taglines added: %1\r\nSkipped as duplicates: %2\r\nSkipped as too long or empty: %3")
        .arg(added)
        .arg(duplicates)
        .arg(unusable);
}

QStringList sorted(QStringList list) {
    list.sort(Qt::CaseInsensitive);
    return list;
}

class ImportExport : public ::testing::Test {
  protected:
    TestApp t;
    FrmMain& f = t->frmMain;
    QString active = t.path(QStringLiteral("active.mdb"));

    void SetUp() override {
        makeTaglineFile(active, {QStringLiteral("Alpha"), QStringLiteral("Beta")});
        t->gSig.OpenDB(active);
        ASSERT_EQ(t->gSig.DBIsOpen, -1);
    }

    // The taglines of the open database in the order of their record numbers.
    QStringList stored() {
        auto rs = t->gSig.recordset()->Clone();
        rs->setIndex(QStringLiteral("RecordID"));
        return textsForward(*rs);
    }

    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = t.path(name);
        writeFile(path, bytes);
        return path;
    }

    // A copy of a legacy fixture: the fixtures themselves stay as they are.
    QString jetCopy(const QString& name) {
        const QString path = t.path(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(kJetDir + name, path));
        return path;
    }

    void chooseForImport(const QString& path) {
        t.dialogs.expectShowOpen([path](CommonDialogState& d) { d.FileName = path; });
    }

    // Imports through the menu and expects the summary box.
    void importExpecting(const QString& path, const QString& summaryText) {
        chooseForImport(path);
        t.dialogs.expectProgress(kImportTitle);
        t.dialogs.expectMsgBox(summaryText, mb::Information, kImportTitle);
        f.mnuDBImport.press();
        EXPECT_TRUE(t.dialogs.done());
    }

    void exportThrough(const QString& path, int filterIndex, int orderAnswer) {
        t.dialogs.expectShowOpen([path, filterIndex](CommonDialogState& d) {
            d.FileName = path;
            d.FilterIndex = filterIndex;
        });
        t.dialogs.expectMsgBox(
            QStringLiteral(
                "Export the taglines in alphabetical order?\r\nYes: in the order of their text. No: in "
                "the order of their record numbers."),
            mb::YesNoCancel + mb::Question, kExportTitle, orderAnswer);
    }
};

}  // namespace
}  // namespace pemlyn::test
