#pragma once
// Generic bindings between the forms' control states and Qt widgets, one per kind of control.
// Each binding copies the state into the widget now and on every change, and carries the user's
// input back into the state; the logic never sees a widget.
#include "forms/controls.h"

#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QWidget;

namespace pemlyn {

// Enabled and visible from the state. A child is shown or hidden only when the state asks for a
// change, so that showing a child of a hidden window does not count as an explicit show.
void syncEnabledVisible(QWidget* widget, const ControlState& state);

// Text, selection, read-only (locked), enabled and visible, and SetFocus; a mouse press goes to
// onMouseDown with the classic button code (1 left, 2 right, 4 middle). While a box has a mouse-down
// handler its own context menu is not shown.
void bindTextBox(QPlainTextEdit* edit, TextBoxState& state);
void bindTextBox(QLineEdit* edit, TextBoxState& state);
// Caption (with & access keys), enabled, visible; a click runs the state's click handler.
// An access key belongs to one control of a window: `taken` holds the letters (lower case) that
// others own, and a button whose key is one of them shows its caption without the marker, so that
// Alt and the letter reach the owner.
void bindButton(QAbstractButton* button, ClickableState& state, const QString& taken = {});
// The lower-case letter a caption's access key marker stands before; empty when there is none.
QString accessKeyOf(const QString& caption);
// `caption` as a control shows it when the letters `taken` belong to others.
QString captionWithFreeKey(const QString& caption, const QString& taken);
// As a button, plus the value (0 or 1).
void bindCheckBox(QCheckBox* box, CheckBoxState& state);
void bindFrame(QGroupBox* frame, FrameState& state);
void bindLabel(QLabel* label, LabelState& state);

// Menus from the menu item tree: captions, separators ("-"), check marks, enabled and visible.
// With RunHandlers a chosen item runs its click handler; with ReturnOnly the caller does that with
// the action QMenu::exec returns (see menuItemOf).
enum class MenuTriggers { RunHandlers, ReturnOnly };
QMenu* buildMenu(MenuItemState& menu, QWidget* parent, MenuTriggers triggers);
// Every menu of `menus` as a menu of the bar.
void bindMenuBar(QMenuBar* bar, const std::vector<MenuItemState*>& menus);
// The access keys of the menus' own captions (the menu bar's titles), lower case.
QString accessKeysOf(const std::vector<MenuItemState*>& menus);
// The item an action of a built menu stands for; null for anything else.
MenuItemState* menuItemOf(const QAction* action);

// A top-level window: caption, shown or hidden, normal or minimised, place and size in twips.
// The one closing rule of every window: closing it by its frame (and, in a dialog, Escape) unloads
// the form, and the window stays when the form refuses; unloading the form hides the window, which
// also ends a modal dialog's loop.
void bindForm(QWidget* window, FormState& form);

}  // namespace pemlyn
