/*
 * Shows the program's message boxes, input boxes, open-file dialog, modal forms, pop-up menus,
 * progress windows and item pickers with Qt. Each is parented by parentWindow, so it opens over
 * any modal window already up, else over the visible main window. OpenFileDialog repeats the
 * classic open dialog's flag checks inside accept, so a refused name keeps the dialog open.
 * Message and input boxes go through widenForTitle so their titles are not cut, and qtNameFilters
 * builds Qt name filters whose order matches the 1-based FilterIndex. QtScreen reports the primary
 * screen's size in twips and pushes at most one busy cursor of its own.
 */
#include "widgets/qtdialogs.h"

#include "forms/controls.h"
#include "widgets/binders.h"
#include "widgets/classicfont.h"
#include "widgets/crlftext.h"
#include "widgets/helpwindow.h"
#include "widgets/modalregistry.h"
#include "widgets/progressdialog.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QWhatsThis>

#include <memory>

namespace pemlyn {

namespace {

const QString kAppTitle = QStringLiteral("Pemlyn");

// The open dialog with the checks the classic dialog made before it closed.
class OpenFileDialog : public QFileDialog {
  public:
    // flags_ holds the caller's ofn bits; accept reads them each time the user confirms a name.
    OpenFileDialog(QWidget* parent, long flags) : QFileDialog(parent), flags_(flags) {}

    // Each refusal returns without calling the base accept, so the dialog stays open with the name
    // still typed. The checks run in order, so a missing folder is reported before a missing file.
    void accept() override {
        const QStringList files = selectedFiles();
        if (files.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        const QFileInfo file(files.first());
        if (file.isDir()) {
            QFileDialog::accept();  // opens the folder
            return;
        }
        const QString name = QDir::toNativeSeparators(file.filePath());
        // Either existence flag requires the containing folder. For example, C:\none\a.txt with no
        // C:\none fails here even when only FileMustExist is set.
        if ((flags_ & (ofn::PathMustExist | ofn::FileMustExist)) && !file.absoluteDir().exists()) {
            refuse(name + QStringLiteral("\nPath does not exist.\nCheck the path and try again."));
            return;
        }
        if ((flags_ & ofn::FileMustExist) && !file.exists()) {
            refuse(name + QStringLiteral("\nFile not found.\nCheck the file name and try again."));
            return;
        }
        // A name that does not exist yet is refused too when its folder cannot be written, since
        // the file could not be made there.
        if ((flags_ & ofn::NoReadOnlyReturn) &&
            ((file.exists() && !file.isWritable()) || !QFileInfo(file.absolutePath()).isWritable())) {
            refuse(name +
                   QStringLiteral("\nThis file is set to read-only.\nTry again with a different file name."));
            return;
        }
        // AnyFile mode lets names of files that do not exist reach this point. Answering No
        // returns without accepting, so the user can pick another name.
        if ((flags_ & ofn::CreatePrompt) && !file.exists()) {
            const auto answer = QMessageBox::question(
                this, windowTitle(),
                name + QStringLiteral("\nThis file does not exist.\nDo you want to create it?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer != QMessageBox::Yes) {
                return;
            }
        }
        QFileDialog::accept();
    }

  private:
    void refuse(const QString& text) { QMessageBox::warning(this, windowTitle(), text); }
    long flags_;
};

// Only the menu's own actions are disabled, not the actions inside its submenus.
void disableAll(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        action->setEnabled(false);
    }
}

}  // namespace

int titleBarWidth(const QString& title, const QWidget* window) {
    QFont font = window->font();
    font.setBold(true);
    // The bold title is measured at 1.25 times the window's point size. The bar allowance is nine
    // line heights of the window's own font, so a 16-pixel line height adds 144 pixels.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    // Icon, gaps and three buttons of a common title bar, in the window's own size of type.
    const int bar = window->fontMetrics().height() * 9;
    return QFontMetrics(font).horizontalAdvance(title) + bar;
}

void widenForTitle(QDialog* dialog) {
    const int width = titleBarWidth(dialog->windowTitle(), dialog);
    // A message box already has a layout at this point. The spacer is a zero-height item as wide
    // as the title needs, so it raises the layout's minimum width to that width.
    if (QLayout* layout = dialog->layout()) {
        // The message box sets its own size from its layout: the room goes into the layout.
        auto* spacer = new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            // In a grid the spacer gets a new bottom row spanning every column, so it widens the
            // box without moving any existing cell.
            grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
        } else {
            layout->addItem(spacer);
        }
        return;
    }
    // The input box lays itself out when it is first shown: its prompt, a full-width line, takes
    // the room.
    const QStyle* style = dialog->style();
    const int sides =
        style->pixelMetric(QStyle::PM_LayoutLeftMargin) + style->pixelMetric(QStyle::PM_LayoutRightMargin);
    // The label is given the title width less the layout's left and right margins, so the content
    // width plus margins reaches the title width. With no label, the whole dialog gets the minimum
    // instead.
    if (auto* prompt = dialog->findChild<QLabel*>()) {
        prompt->setMinimumWidth(width - sides);
    } else {
        dialog->setMinimumWidth(width);
    }
}

QtDialogs::QtDialogs(QString programDir) : programDir_(std::move(programDir)) {}

QWidget* QtDialogs::parentWindow() const {
    // An open modal window comes first, so a box raised from a modal form stacks above that form
    // rather than behind it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    // main_ is a QPointer, so a destroyed main window reads as null. A hidden or missing main
    // window gives no parent, and the box opens on its own.
    return main_ && main_->isVisible() ? main_.data() : nullptr;
}

int QtDialogs::MsgBox(const QString& text, int style, const QString& title) {
    QMessageBox box(parentWindow());
    box.setWindowTitle(title.isEmpty() ? kAppTitle : title);
    box.setTextFormat(Qt::PlainText);
    box.setText(textForWidget(text));
    // Bits 0x70 of the style pick the icon. For example, style 36 (32 + 4) masks to 32 and shows
    // the question icon; any other masked value shows no icon.
    switch (style & 0x70) {
        case 16:
            box.setIcon(QMessageBox::Critical);
            break;
        case 32:
            box.setIcon(QMessageBox::Question);
            break;
        case 48:
            box.setIcon(QMessageBox::Warning);
            break;
        case 64:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    // The classic answers, each on the standard button that says it.
    auto standardButton = [](int answer) {
        switch (answer) {
            case mb::Cancel:
                return QMessageBox::Cancel;
            case mb::Abort:
                return QMessageBox::Abort;
            case mb::Retry:
                return QMessageBox::Retry;
            case mb::Ignore:
                return QMessageBox::Ignore;
            case mb::Yes:
                return QMessageBox::Yes;
            case mb::No:
                return QMessageBox::No;
            default:
                return QMessageBox::Ok;
        }
    };
    // answers and buttons stay parallel, so a clicked button maps back to its classic answer by
    // index.
    const std::vector<int> answers = mb::Buttons(style);
    std::vector<QPushButton*> buttons;
    for (int answer : answers) {
        QPushButton* button = box.addButton(standardButton(answer));
        buttons.push_back(button);
        if (answer == mb::DefaultAnswer(style)) {
            box.setDefaultButton(button);
        }
    }
    // Escape and the frame's close button answer Cancel where there is one, else the only button.
    int escapeAnswer = -1;
    // With a single button, that button is the escape button whatever it says; with more, only a
    // Cancel answer becomes the escape button.
    for (size_t i = 0; i < answers.size(); ++i) {
        if (answers[i] == mb::Cancel || answers.size() == 1) {
            box.setEscapeButton(buttons[i]);
            escapeAnswer = answers[i];
        }
    }
    widenForTitle(&box);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) {
            return answers[i];
        }
    }
    // When no button of ours was clicked, the escape answer is used. escapeAnswer stays -1 when
    // none was set, and then the first answer is returned.
    return escapeAnswer > 0 ? escapeAnswer : answers.front();
}

QString QtDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(title.isEmpty() ? kAppTitle : title);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(textForWidget(prompt));
    dialog.setTextValue(defaultText);
    widenForTitle(&dialog);
    // A cancelled box returns an empty string, the same as an accepted empty entry, so callers
    // cannot tell the two apart.
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.textValue();
}

QStringList qtNameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The parts pair up as a description followed by its patterns. A trailing description without
    // patterns is dropped, so "Text|*.txt|All" gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& raw : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = raw.trimmed();
            if (pattern.isEmpty()) {
                continue;
            }
            patterns << pattern;
            // Each pattern is followed by its upper-case form unless it is already upper case. For
            // example, "*.txt;*.*" becomes "*.txt *.TXT *.*".
            if (pattern.toUpper() != pattern) {
                patterns << pattern.toUpper();
            }
        }
        // A pair whose pattern part is blank matches every file.
        if (patterns.isEmpty()) {
            patterns << QStringLiteral("*");
        }
        result << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

void QtDialogs::ShowOpen(CommonDialogState& dialog) {
    OpenFileDialog fileDialog(parentWindow(), dialog.Flags);
    // Our own dialog: the checks above and the same look on every desktop.
    fileDialog.setOption(QFileDialog::DontUseNativeDialog, true);
    fileDialog.setOption(QFileDialog::HideNameFilterDetails, true);
    fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile accepts names that do not exist yet, which leaves existence to the flag checks in
    // OpenFileDialog::accept.
    fileDialog.setFileMode(QFileDialog::AnyFile);
    fileDialog.setWindowTitle(dialog.DialogTitle.isEmpty() ? QStringLiteral("Open") : dialog.DialogTitle);
    // An unset InitDir, or one that is not a folder, falls back to the process's current folder.
    const QString dir =
        !dialog.InitDir.isEmpty() && QFileInfo(dialog.InitDir).isDir() ? dialog.InitDir : QDir::currentPath();
    fileDialog.setDirectory(dir);
    if (dialog.Flags & ofn::ForceShowHidden) {
        fileDialog.setFilter(fileDialog.filter() | QDir::Hidden);
    }
    const QStringList filters = qtNameFilters(dialog.Filter);
    if (!filters.isEmpty()) {
        fileDialog.setNameFilters(filters);
        // FilterIndex is 1-based. A value outside 1..count selects the first filter, for example 0
        // or 5 when there are three filters.
        const int index =
            dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size() ? dialog.FilterIndex : 1;
        fileDialog.selectNameFilter(filters[index - 1]);
    }
    // FileName is cleared first, so a cancelled dialog leaves it empty for the caller to test.
    dialog.FileName.clear();
    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty()) {
        return;
    }
    const QFileInfo chosen(fileDialog.selectedFiles().first());
    dialog.FileName = QDir::toNativeSeparators(chosen.absoluteFilePath());
    // The filter the user ended with (shown without its pattern list).
    const QString shownFilter = fileDialog.selectedNameFilter();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        // On a match, FilterIndex is written back as a 1-based index. With no match it keeps the
        // value it had before.
        if (filters[i] == shownFilter || filters[i].startsWith(shownFilter + QStringLiteral(" ("))) {
            dialog.FilterIndex = static_cast<int>(i + 1);
            break;
        }
    }
    // Like the classic dialog, the chosen file's folder becomes the current one.
    if (!(dialog.Flags & ofn::NoChangeDir)) {
        QDir::setCurrent(chosen.absolutePath());
    }
}

void QtDialogs::ShowHelp(CommonDialogState& dialog) {
    showHelp(dialog, programDir_);
}

void QtDialogs::ShowModal(FormState& form) {
    // The window is bound to the form: closing it unloads the form, and the unload ends its loop.
    std::unique_ptr<FormDialog> window(createModalWindow(form, parentWindow()));
    if (!window) {
        // A form with no registered window stops the program, because there is nothing to show it
        // in.
        qFatal("Pemlyn: no window is registered for the form %s", qPrintable(form.name()));
    }
    window->setWindowModality(Qt::ApplicationModal);
    // The form can unload itself during load or while it becomes visible, so its loaded state is
    // checked after each step before exec is reached.
    form.load();
    if (form.isLoaded()) {
        form.setVisible(true);
        if (form.isLoaded()) {
            window->exec();
        }
    }
    // unload runs only if the form is still loaded, so a form the window already unloaded is not
    // unloaded a second time.
    if (form.isLoaded()) {
        form.unload();
    }
}

void QtDialogs::PopupMenu(MenuItemState& menu, int style) {
    // The menu has no parent widget; the unique_ptr alone owns it.
    std::unique_ptr<QMenu> popup(buildMenu(menu, nullptr, MenuTriggers::ReturnOnly));
    popup->setFont(classicUiFont());
    if (!menu.enabled()) {
        disableAll(popup.get());
    }
    QPoint at = QCursor::pos();
    const int width = popup->sizeHint().width();
    // Style bit 4 centres the menu on the pointer and bit 8 puts its right edge there. A 120-pixel
    // menu moves 60 or 120 pixels left; with neither bit set, its left edge is at the pointer.
    if (style & 4) {
        at.rx() -= width / 2;  // centred on the pointer
    } else if (style & 8) {
        at.rx() -= width;  // right edge at the pointer
    }
    QAction* chosen = popup->exec(at);
    MenuItemState* item = menuItemOf(chosen);
    // The menu is destroyed before the handler runs, so the handler never runs while the popup
    // still exists.
    popup.reset();
    // The chosen item's handler runs once the menu has closed, before the caller goes on.
    if (item && item->enabled() && menu.enabled()) {
        item->press();
    }
}

void QtDialogs::EnterWhatsThisMode() {
    QWhatsThis::enterWhatsThisMode();
}

std::unique_ptr<Progress> QtDialogs::ShowProgress(const QString& text, const QString& title) {
    return std::make_unique<QtProgress>(parentWindow(), text, title.isEmpty() ? kAppTitle : title);
}

std::unique_ptr<QInputDialog> CreateChoiceDialog(QWidget* parent, const QString& prompt, const QString& title,
                                                 const QStringList& items) {
    // The dialog is returned without being shown, so a caller can adjust it before exec. Setting
    // combo items makes it a drop-down, and leaving it uneditable limits the answer to one of the
    // items.
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setWindowTitle(title.isEmpty() ? kAppTitle : title);
    dialog->setFont(classicUiFont());
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setLabelText(textForWidget(prompt));
    dialog->setComboBoxItems(items);
    dialog->setComboBoxEditable(false);
    if (!items.isEmpty()) {
        dialog->setTextValue(items.front());
    }
    return dialog;
}

int QtDialogs::ChooseItem(const QString& prompt, const QString& title, const QStringList& items) {
    // An empty list returns -1 without showing anything.
    if (items.isEmpty()) {
        return -1;
    }
    const std::unique_ptr<QInputDialog> dialog = CreateChoiceDialog(parentWindow(), prompt, title, items);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (dialog->exec() != QDialog::Accepted) {
        return -1;
    }
    // The index is found from the chosen text, so with duplicate items the first matching index is
    // returned.
    return static_cast<int>(items.indexOf(dialog->textValue()));
}

double QtScreen::widthTwips() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return 0;
    }
    // There are 1440 twips to an inch, so a 1920-pixel-wide screen at 96 logical dpi gives 28800.
    // With no screen the result is 0.
    return screen->size().width() * 1440.0 / screen->logicalDotsPerInchX();
}

double QtScreen::heightTwips() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return 0;
    }
    return screen->size().height() * 1440.0 / screen->logicalDotsPerInchY();
}

void QtScreen::setMousePointer(int pointer) {
    const bool busy = pointer == kHourglass;
    // busy_ records whether this object has pushed an override cursor. Repeated hourglass calls
    // push only once, and each later non-hourglass value restores only once, which keeps the
    // override stack balanced.
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace pemlyn
