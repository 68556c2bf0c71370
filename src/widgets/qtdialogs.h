#pragma once
// The real dialogs and screen: Qt message boxes, input boxes, the open-file dialog,
// modal windows, pop-up menus and help.
#include "core/ports.h"

#include <QInputDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QDialog;

namespace pemlyn {

// Open-file flag bits the dialog acts on.
namespace ofn {
constexpr long OverwritePrompt = 0x2;  // save dialogs only: no effect on an open dialog
constexpr long HideReadOnly = 0x4;     // there is no read-only check box anyway
constexpr long NoChangeDir = 0x8;
constexpr long PathMustExist = 0x800;
constexpr long FileMustExist = 0x1000;
constexpr long CreatePrompt = 0x2000;
constexpr long NoReadOnlyReturn = 0x8000;
constexpr long ForceShowHidden = 0x10000000;
}  // namespace ofn

// The list a user picks one item of (a legacy database's table and column), the first one chosen.
std::unique_ptr<QInputDialog> CreateChoiceDialog(QWidget* parent, const QString& prompt, const QString& title,
                                                 const QStringList& items);

class QtDialogs : public Dialogs {
  public:
    // `programDir` is where help looks for pages of its own.
    explicit QtDialogs(QString programDir = QString());

    // Boxes and windows open over this window while it is shown.
    void setMainWindow(QWidget* window) { main_ = window; }

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    void ShowOpen(CommonDialogState& dialog) override;
    void ShowHelp(CommonDialogState& dialog) override;
    void ShowModal(FormState& form) override;
    void PopupMenu(MenuItemState& menu, int style) override;
    void EnterWhatsThisMode() override;
    std::unique_ptr<Progress> ShowProgress(const QString& text, const QString& title) override;
    // A list to pick from, the first item chosen at first.
    int ChooseItem(const QString& prompt, const QString& title, const QStringList& items) override;

  private:
    QWidget* parentWindow() const;

    QPointer<QWidget> main_;
    QString programDir_;
};

// The width a window needs for its whole title in the window manager's title bar: the title in a
// bold face a size larger than the window's, and room for the bar's icon and buttons.
int titleBarWidth(const QString& title, const QWidget* window);
// Makes `dialog` (a message or input box, which size themselves to their contents) at least as wide
// as its title needs.
void widenForTitle(QDialog* dialog);

// "description|pattern|description|pattern" as Qt name filters; patterns separated by ";" become
// one filter, each also in upper case so that files named on other systems are found.
QStringList qtNameFilters(const QString& filter);

class QtScreen : public Screen {
  public:
    double widthTwips() const override;
    double heightTwips() const override;
    void setMousePointer(int pointer) override;

  private:
    bool busy_ = false;
};

}  // namespace pemlyn
