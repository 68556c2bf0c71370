#pragma once
// Generic bindings between the forms' control states and Qt widgets, one per kind of control.
// Each binding copies the state into the widget now and on every change, and carries the user's
// input back into the state; the logic never sees a widget.
#include "forms/controls.h"

#include <QFont>
#include <QRect>

#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPaintDevice;
class QPlainTextEdit;
class QWidget;

namespace pemlyn {

// Twips: 1440 to the logical inch, so 15 twips are one pixel at 96 dpi.
int twipsToPixelsX(double twips, const QPaintDevice* device);
int twipsToPixelsY(double twips, const QPaintDevice* device);
double pixelsToTwipsX(int pixels, const QPaintDevice* device);
double pixelsToTwipsY(int pixels, const QPaintDevice* device);
QRect twipsRect(double left, double top, double width, double height, const QPaintDevice* device);

// The font the windows were designed for: the classic 8-point dialog font. Where that face is
// missing, the nearest sans face is scaled so that its average character is as wide as the
// classic one's, so that captions fit the designed control sizes.
QFont classicUiFont();

// Text boxes hold CR LF line breaks; the widgets hold plain line feeds.
QString textForWidget(const QString& formText);
QString textFromWidget(const QString& widgetText);
// Character positions between the two forms of one text (a CR LF counts two in the form, one in
// the widget).
int formToWidgetPosition(const QString& formText, int position);
int widgetToFormPosition(const QString& formText, int widgetPosition);

// Text, selection, read-only (locked), enabled and visible, and SetFocus; a mouse press goes to
// onMouseDown with the classic button code (1 left, 2 right, 4 middle). While a box has a mouse-down
// handler its own context menu is not shown.
void bindTextBox(QPlainTextEdit* edit, TextBoxState& state);
void bindTextBox(QLineEdit* edit, TextBoxState& state);
// Caption (with & access keys), enabled, visible; a click runs the state's click handler.
void bindButton(QAbstractButton* button, ClickableState& state);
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
// The item an action of a built menu stands for; null for anything else.
MenuItemState* menuItemOf(const QAction* action);

// A top-level window: caption, shown or hidden, normal or minimised, place and size in twips.
// Closing it by its frame unloads the form (the window stays when the form refuses); unloading the
// form hides the window.
void bindForm(QWidget* window, FormState& form);

}  // namespace pemlyn
