#pragma once
// What every window must pass before anyone looks at its picture: each control lies inside its
// window's client area, a frame's controls lie inside the frame and below its caption, and no two
// controls overlap. The same check serves menus, whose items must lie inside the menu. And the
// rendering of a window into the build folder (build/render/<name>.png), to be looked at.
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace pemlyn::test {

// A control or menu item as the check sees it: its rectangle in its container's coordinates and,
// for a frame, the height of its caption line, the controls it holds and the area inside its
// drawn line (in the frame's coordinates; empty for a frame without one).
struct Placed {
    QString name;
    QRect rect;
    int captionHeight = 0;
    std::vector<Placed> inside;
    QRect insideLine;
};

// A control the design lets stand out of its container, and by how many pixels on each side.
struct Overhang {
    QString name;
    QMargins allowed;
    // Stands on its frame's caption line by design, cutting the line like a second caption.
    bool onCaptionLine = false;
    // Lies over other controls by design while it is open (the find bar over the editor box); it
    // must still lie inside its container.
    bool floats = false;
};

// One line for each fault: a control outside its container, one that covers its frame's caption or
// crosses its frame's line, two that overlap, a widget with no control name.
QStringList layoutFaults(const QSize& area, const std::vector<Placed>& controls,
                         const std::vector<Overhang>& overhangs = {});

// The controls of a client area (a dialog, or the main window's client area): its child widgets,
// each frame (QGroupBox) with its own controls inside it and the area inside the line it draws.
std::vector<Placed> controlsOf(const QWidget* clientArea);
// The shown items of a menu or a menu bar, separators included.
std::vector<Placed> itemsOf(const QMenu* menu);
std::vector<Placed> itemsOf(const QMenuBar* bar);

// The check on a client area or a menu, as a test expectation.
void expectTidyLayout(const QWidget* clientArea, const std::vector<Overhang>& overhangs = {});
void expectTidyMenu(QMenu* menu);

// build/render/<name>.png; the folder is made when missing.
QString renderPath(const QString& name);
// Shows `widget` (a pop-up menu is drawn without being shown), renders it to
// build/render/<name>.png and an enlarged copy <name>_x2.png.
void render(QWidget* widget, const QString& name);

// A caption as shown: "&&" is an ampersand, a single "&" marks the access key and is not drawn.
QString withoutAccessKeys(QString text);

}  // namespace pemlyn::test
