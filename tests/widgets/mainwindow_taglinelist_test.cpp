// The tagline list and its data control: every "TagText" in text order, read on demand; the
// navigator moves the record and the list follows; typing reaches the form; nothing is written.
#include "mainwindow_support.h"
#include "widgets/taglinelist.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QWheelEvent>

namespace pemlyn::test {
namespace {

class TaglineList : public ::testing::Test {
  protected:
    TaglineList() { guiApp(); }
    ~TaglineList() override {
        combo.reset();
        navigator.reset();
        form().dtaTagline.setDatabaseName(QString());
        form().dtaTagline.Refresh();
    }

    FrmMain& form() { return t->frmMain; }

    // Opens a database holding `texts` through the data control, with the list and navigator bound.
    void open(const QStringList& texts) {
        path = t.path(QStringLiteral("tags.mdb"));
        makeTaglineFile(path, texts);
        combo = std::make_unique<TaglineCombo>(form().dbcTagline,
                                               [this](const PemlynError& e) { errors << e.number(); });
        navigator = std::make_unique<DataNavigator>(form().dtaTagline,
                                                    [this](const PemlynError& e) { errors << e.number(); });
        combo->resize(460, 21);
        navigator->resize(76, 20);
        form().dtaTagline.setDatabaseName(path);
        form().dtaTagline.Refresh();
        combo->show();
        navigator->show();
    }

    void click(DataNavigator::Button button) {
        QTest::mouseClick(navigator.get(), Qt::LeftButton, {}, navigator->buttonRect(button).center());
    }

    QStringList shown() const {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i) {
            texts << combo->itemText(i);
        }
        return texts;
    }

    long recordCount() const { return form_recordset()->RecordCount(); }
    std::shared_ptr<engine::Recordset> form_recordset() const {
        return t.app->frmMain.dtaTagline.Recordset();
    }

    TestApp t;
    QString path;
    std::unique_ptr<TaglineCombo> combo;
    std::unique_ptr<DataNavigator> navigator;
    QList<int> errors;
};

TEST_F(TaglineList, ShowsEveryTaglineInTextOrderOnTheFirstRecord) {
    open({QStringLiteral("delta"), QStringLiteral("Bravo"), QStringLiteral("alpha"),
          QStringLiteral("Charlie")});
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("alpha"), QStringLiteral("Bravo"),
                                    QStringLiteral("Charlie"), QStringLiteral("delta")}));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("alpha"));
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("alpha"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TaglineList, TheNavigatorMovesTheRecordAndTheListFollows) {
    open({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    click(DataNavigator::Next);
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("b"));
    EXPECT_EQ(combo->currentIndex(), 1);
    click(DataNavigator::Last);
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("c"));
    click(DataNavigator::Next);  // stays on the last record
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("c"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("c"));
    click(DataNavigator::Previous);
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("b"));
    click(DataNavigator::First);
    click(DataNavigator::Previous);  // stays on the first
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("a"));
    EXPECT_EQ(combo->currentIndex(), 0);
    // A refresh of the list alone, or of the data control under it, puts the list on the row of the
    // record current after it, wherever that is.
    for (const bool wholeControl : {false, true}) {
        for (const DataNavigator::Button move : {DataNavigator::Last, DataNavigator::Previous}) {
            click(move);
            if (wholeControl) {
                form().dtaTagline.Refresh();
            } else {
                form().dbcTagline.Refresh();
            }
            EXPECT_EQ(combo->currentIndex(), form_recordset()->AbsolutePosition());
            EXPECT_EQ(combo->currentText(), form().dbcTagline.text());
            EXPECT_EQ(combo->lineEdit()->text(), form().dbcTagline.text());
        }
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TaglineList, TypingAndPickingReachTheFormAndNeverTheTable) {
    open({QStringLiteral("one"), QStringLiteral("two")});
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("A new one"));
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("A new one"));
    combo->setCurrentIndex(1);  // as the drop-down list does
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("two"));
    // The form's text reaches the box.
    form().dbcTagline.setText(QStringLiteral("from code"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("from code"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    combo.reset();
    navigator.reset();
    // The table is as it was.
    auto rs = form_recordset();
    EXPECT_EQ(rs->RecordCount(), 2);
    const auto rows = rs->ReadRows(0, 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, QStringLiteral("one"));
    EXPECT_EQ(rows[1].text, QStringLiteral("two"));
}

TEST_F(TaglineList, TypedTextThatIsATaglineSelectsItsRow) {
    open({QStringLiteral("apple"), QStringLiteral("Banana"), QStringLiteral("cherry")});
    EXPECT_EQ(combo->findText(QStringLiteral("Banana")), 1);
    EXPECT_EQ(combo->findText(QStringLiteral("banana")), -1);  // the combo box matches case
    EXPECT_EQ(combo->findText(QStringLiteral("banana"), Qt::MatchFixedString), 1);
    EXPECT_EQ(combo->findText(QStringLiteral("kiwi")), -1);
    EXPECT_EQ(combo->findText(QString(300, QLatin1Char('x'))), -1);
    // Other kinds of match still work, by looking.
    EXPECT_EQ(combo->findText(QStringLiteral("che"), Qt::MatchStartsWith), 2);

    combo->lineEdit()->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("cherry"));
    emit combo->lineEdit()->editingFinished();
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("cherry"));
}

TEST_F(TaglineList, RefreshReReadsAndAnEmptyNameShowsNothing) {
    open({QStringLiteral("one")});
    {
        auto rs = form_recordset()->Clone();
        rs->AddNew();
        rs->SetValue(QStringLiteral("TagText"), QStringLiteral("zero"));
        rs->Update();
    }
    EXPECT_EQ(shown(), QStringList{QStringLiteral("one")});  // not yet
    form().dbcTagline.Refresh();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("one"), QStringLiteral("zero")}));

    form().dtaTagline.setDatabaseName(QString());
    form().dtaTagline.Refresh();
    EXPECT_EQ(combo->count(), 0);
    EXPECT_TRUE(form().dbcTagline.text().isEmpty());
    // The navigator on nothing does nothing.
    click(DataNavigator::Next);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TaglineList, ReadsOnlyTheBlocksItShows) {
    QStringList texts;
    const int count = TaglineListModel::kBlockRows * 12 + 7;
    for (int i = 0; i < count; ++i) {
        texts << QStringLiteral("Tagline %1").arg(i, 5, 10, QLatin1Char('0'));
    }
    open(texts);
    TaglineListModel* model = combo->listModel();
    ASSERT_EQ(model->rowCount(), count);
    EXPECT_LE(model->blocksRead(), 1);
    click(DataNavigator::Last);
    EXPECT_EQ(form().dbcTagline.text(), texts.last());
    EXPECT_EQ(combo->currentIndex(), count - 1);
    EXPECT_EQ(model->index(count - 1).data().toString(), texts.last());
    EXPECT_EQ(model->index(count / 2).data().toString(), texts[count / 2]);
    EXPECT_LE(model->blocksRead(), 3);
    // An exact look-up seeks; it reads no block.
    const int before = model->blocksRead();
    EXPECT_EQ(combo->findText(texts[1000]), 1000);
    EXPECT_EQ(model->blocksRead(), before);
    // The drop-down list lays out its rows without reading them all.
    auto* view = qobject_cast<QListView*>(combo->view());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->uniformItemSizes());
    combo->showPopup();
    QCoreApplication::processEvents();
    combo->hidePopup();
    EXPECT_LE(model->blocksRead(), before + 2);
}

// The list's type-to-find (starts with, one hit, from a row on, wrapping) looks in the index: it finds
// exactly the row a row-by-row search finds, and reads only the rows of the stretch it looks in.
TEST_F(TaglineList, TypeToFindUsesTheIndexAndFindsWhatARowByRowSearchFinds) {
    QStringList texts;
    const QStringList heads = {QStringLiteral("a"),     QStringLiteral("á"),    QStringLiteral("Ab"),
                               QStringLiteral("ab-"),   QStringLiteral("Äb"),   QStringLiteral("b"),
                               QStringLiteral("co-op"), QStringLiteral("coop"), QStringLiteral("Ωmega"),
                               QStringLiteral("1"),     QStringLiteral(" a"),   QStringLiteral("straße")};
    for (int i = 0; i < 2000; ++i) {
        texts << heads[i % heads.size()] + QStringLiteral(" tagline %1").arg(i);
    }
    open(texts);
    TaglineListModel* model = combo->listModel();
    ASSERT_EQ(model->rowCount(), texts.size());
    // The answer of the model's base class: every row in turn.
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        shown << model->index(row).data().toString();
    }
    auto byRows = [&](const QString& prefix, int start, Qt::MatchFlags flags) {
        const Qt::CaseSensitivity cs =
            (flags & Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (int n = 0; n < shown.size(); ++n) {
            const int row = start + n;
            if (row >= shown.size() && !(flags & Qt::MatchWrap)) {
                break;
            }
            if (shown[row % shown.size()].startsWith(prefix, cs)) {
                return row % int(shown.size());
            }
        }
        return -1;
    };
    const QStringList prefixes = {
        QStringLiteral("a"),          QStringLiteral("A"),     QStringLiteral("á"),
        QStringLiteral("ab"),         QStringLiteral("AB-"),   QStringLiteral("äb"),
        QStringLiteral("co"),         QStringLiteral("coo"),   QStringLiteral("co-"),
        QStringLiteral("ω"),          QStringLiteral("1"),     QStringLiteral(" "),
        QStringLiteral("STRASS"),     QStringLiteral("straß"), QStringLiteral("zz"),
        QStringLiteral("b tagline 1")};
    const Qt::MatchFlags kinds[] = {Qt::MatchStartsWith | Qt::MatchWrap, Qt::MatchStartsWith,
                                    Qt::MatchStartsWith | Qt::MatchWrap | Qt::MatchCaseSensitive};
    // The same answers from a list that holds every block and from one that holds none, which takes
    // the stretch's first row from the seek.
    TaglineListModel fresh;
    auto rowOf = [](const QModelIndexList& found) { return found.isEmpty() ? -1 : found.first().row(); };
    for (const QString& prefix : prefixes) {
        for (const Qt::MatchFlags flags : kinds) {
            for (int start : {0, 1, 700, 1999}) {
                const int expected = byRows(prefix, start, flags);
                ASSERT_EQ(rowOf(model->match(model->index(start), Qt::DisplayRole, prefix, 1, flags)),
                          expected)
                    << prefix.toStdString() << " from " << start << " flags " << int(flags);
                fresh.setSource(form().dtaTagline.Recordset());
                ASSERT_EQ(rowOf(fresh.match(fresh.index(start), Qt::DisplayRole, prefix, 1, flags)), expected)
                    << prefix.toStdString() << " from " << start << " flags " << int(flags)
                    << " nothing held";
            }
        }
    }
    // A fresh list finds a tagline that begins the stretch without reading a block.
    combo->listModel()->setSource(form().dtaTagline.Recordset());
    const int before = model->blocksRead();
    const QModelIndexList found =
        model->match(model->index(0), Qt::DisplayRole, QStringLiteral("straße tagline 1"), 1,
                     Qt::MatchStartsWith | Qt::MatchWrap);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(model->blocksRead(), before);
    EXPECT_TRUE(found.first().data().toString().startsWith(QStringLiteral("straße tagline 1")));
}

// ---- as people use it -----------------------------------------------------------------------------

class TaglineListInUse : public TaglineList {
  protected:
    void openActive(const QStringList& texts) {
        open(texts);
        combo->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(combo.get()));
    }

    // The wheel over the closed list, as the edit line passes it on to the list.
    void wheel(int notchesDown) {
        const QPoint at = combo->rect().center();
        QWheelEvent event(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120 * notchesDown), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo.get(), &event);
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }
};

TEST_F(TaglineListInUse, TheWheelDoesNothingUnlessTheListHasTheFocus) {
    openActive({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo->clearFocus();  // the focus is elsewhere
    ASSERT_FALSE(combo->hasFocus());
    wheel(1);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("a"));
    // Nor does the wheel give the list the focus.
    EXPECT_FALSE(combo->hasFocus());
    EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus);

    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    wheel(1);
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("b"));
    wheel(-1);
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("a"));
}

TEST_F(TaglineListInUse, KeysWorkAsInAnyEditableComboBox) {
    openActive({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton, {}, combo->lineEdit()->rect().center());
    ASSERT_TRUE(combo->hasFocus());
    // The first Down after clicking in moves on.
    key(Qt::Key_Down);
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("b"));
    key(Qt::Key_Down);
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("c"));
    key(Qt::Key_Down);  // the last row stays
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("c"));
    key(Qt::Key_Up);
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("b"));
    // Alt+Down opens the list, Escape closes it and leaves the text.
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("b"));
    // Typing edits the text where the caret is.
    key(Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ee"));
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("bee"));
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 3);
}

TEST_F(TaglineListInUse, ALongTaglineShowsItsStart) {
    const QString longOne = QStringLiteral("Start of a long one ") + QString(235, QLatin1Char('x'));
    ASSERT_EQ(longOne.size(), 255);
    openActive({QStringLiteral("a short one"), longOne});
    combo->setFocus();
    // Chosen with a key, in the list, by the record moving, and from code.
    key(Qt::Key_Down);
    EXPECT_EQ(form().dbcTagline.text(), longOne);
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);
    combo->setCurrentIndex(0);
    combo->lineEdit()->end(false);
    combo->setCurrentIndex(1);
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);
    click(DataNavigator::First);
    combo->lineEdit()->end(false);
    click(DataNavigator::Last);
    EXPECT_EQ(form().dbcTagline.text(), longOne);
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);
    form().dbcTagline.setText(QString(200, QLatin1Char('z')));
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);
}

}  // namespace
}  // namespace pemlyn::test
