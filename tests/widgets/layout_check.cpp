/*
 * Checks a window's or menu's layout by comparing rectangles, and writes pictures of widgets for
 * viewing. childControls and shownItems read live widgets or menu actions into a tree of Placed
 * values, with each frame holding its own controls in its own coordinates. checkLevel walks that
 * tree one level at a time and collects one line of text per fault. layoutFaults starts the walk
 * at the client area, and expectTidyLayout and expectTidyMenu turn the result into gtest
 * expectations. render shows a widget, grabs it and saves two PNG files under the build folder.
 */
#include "layout_check.h"

#include "widgets/classicwidgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace pemlyn::test {

namespace {

// Formats a rectangle as "(x,y wxh)", for example "(160,0 41x20)", the form the tests search fault
// lines for.
QString describe(const QRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// For each control in turn, it first reports a missing name. It then reports at most one of these
// faults, the first that holds: outside the area, grown by the allowed overhang; over the caption;
// crossing the frame line. Next it checks the control against every later control, so each pair is
// tested once. Last, it recurses into a frame's own controls.
void checkLevel(const QString& where, const QRect& area, int captionHeight, const QRect& insideLine,
                const std::vector<Placed>& controls, const std::vector<Overhang>& overhangs,
                QStringList* faults) {
    for (size_t i = 0; i < controls.size(); ++i) {
        const Placed& control = controls[i];
        // An unnamed control still takes part in every check, under a placeholder name.
        const QString name = control.name.isEmpty() ? QStringLiteral("an unnamed widget") : control.name;
        if (control.name.isEmpty()) {
            *faults
                << QStringLiteral("%1 in %2 %3 has no control name").arg(name, where, describe(control.rect));
        }
        QMargins allowed;
        bool onCaptionLine = false;
        // Any overhang entry with this name that has `floats` set exempts the control from overlap
        // faults, although it must still lie inside its container.
        auto floats = [&overhangs](const QString& name) {
            return std::ranges::any_of(overhangs,
                                       [&](const Overhang& o) { return o.name == name && o.floats; });
        };
        // If several entries share a name, the last one decides the allowed margins and the
        // caption exemption.
        for (const Overhang& overhang : overhangs) {
            if (overhang.name == control.name) {
                allowed = overhang.allowed;
                onCaptionLine = overhang.onCaptionLine;
            }
        }
        // For example, QMargins(0,1,0,0) grows a 200x100 area to (0,-1 200x101), so a control at y
        // = -1 passes but one at y = -2 does not. The caption test fails a control whose top lies
        // above captionHeight, e.g. y = 11 under a 12-pixel caption.
        if (!area.marginsAdded(allowed).contains(control.rect)) {
            *faults << QStringLiteral("%1 %2 is not inside %3 %4")
                           .arg(name, describe(control.rect), where, describe(area));
        } else if (captionHeight > 0 && control.rect.top() < captionHeight && !onCaptionLine) {
            *faults << QStringLiteral("%1 %2 covers the caption of %3 (%4 pixels high)")
                           .arg(name, describe(control.rect), where)
                           .arg(captionHeight);
        } else if (!insideLine.isEmpty() && !insideLine.contains(control.rect) && !onCaptionLine) {
            *faults << QStringLiteral("%1 %2 crosses the line of %3 %4")
                           .arg(name, describe(control.rect), where, describe(insideLine));
        }
        // QRect::intersects ignores rectangles that only touch. A control spanning x 0..49 and one
        // starting at x 50 pass, while one starting at 49 overlaps.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            if (control.rect.intersects(controls[j].rect) && !floats(control.name) &&
                !floats(controls[j].name)) {
                *faults << QStringLiteral("%1 %2 overlaps %3 %4 in %5")
                               .arg(name, describe(control.rect), controls[j].name,
                                    describe(controls[j].rect), where);
            }
        }
        // Inner rectangles are in the frame's coordinates, so the frame is checked as an area at
        // the origin with its own size.
        if (!control.inside.empty()) {
            checkLevel(name, QRect(QPoint(0, 0), control.rect.size()), control.captionHeight,
                       control.insideLine, control.inside, overhangs, faults);
        }
    }
}

// The area a frame's drawn line encloses, the line itself left out.
QRect insideLineOf(const QGroupBox* frame) {
    // A ClassicFrame reports its own line. Any other group box asks its style where the frame
    // would be drawn with a one-pixel line and shrinks that rectangle by one pixel on each side.
    if (const auto* classic = qobject_cast<const ClassicFrame*>(frame)) {
        return classic->insideLine();
    }
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect line =
        frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, frame);
    return line.adjusted(1, 1, -1, -1);
}

// Only direct children are read. Nesting is followed only through QGroupBox, so controls inside
// any other kind of container widget are not listed.
std::vector<Placed> childControls(const QWidget* container) {
    std::vector<Placed> controls;
    for (const QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Pop-ups and the toolkit's own parts are not controls.
        if (child->isWindow() || child->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        Placed placed{child->objectName(), child->geometry(), 0, {}, {}};
        if (const auto* frame = qobject_cast<const QGroupBox*>(child)) {
            // An untitled frame has no caption line, so its caption height is 0.
            placed.captionHeight = frame->title().isEmpty() ? 0 : frame->fontMetrics().height();
            placed.inside = childControls(frame);
            placed.insideLine = insideLineOf(frame);
        }
        controls.push_back(std::move(placed));
    }
    return controls;
}

// Items are placed by their action geometry in the bar's coordinates, and hidden actions are
// skipped. Every separator gets the same name, which it can share with an overhang entry.
template <class Bar>
std::vector<Placed> shownItems(const Bar* bar) {
    std::vector<Placed> items;
    for (QAction* action : bar->actions()) {
        if (!action->isVisible()) {
            continue;
        }
        const QString name = action->isSeparator() ? QStringLiteral("a separator") : action->text();
        items.push_back({name, bar->actionGeometry(action), 0, {}, {}});
    }
    return items;
}

}  // namespace

QStringList layoutFaults(const QSize& area, const std::vector<Placed>& controls,
                         const std::vector<Overhang>& overhangs) {
    QStringList faults;
    // The client area itself has no caption and no drawn line, so those two checks do not apply at
    // the top level.
    checkLevel(QStringLiteral("the client area"), QRect(QPoint(0, 0), area), 0, QRect(), controls, overhangs,
               &faults);
    return faults;
}

std::vector<Placed> controlsOf(const QWidget* clientArea) {
    return childControls(clientArea);
}

std::vector<Placed> itemsOf(const QMenu* menu) {
    return shownItems(menu);
}

std::vector<Placed> itemsOf(const QMenuBar* bar) {
    return shownItems(bar);
}

void expectTidyLayout(const QWidget* clientArea, const std::vector<Overhang>& overhangs) {
    const std::vector<Placed> controls = controlsOf(clientArea);
    // An empty list would pass the layout check with nothing checked, so it fails here.
    EXPECT_FALSE(controls.empty()) << clientArea->objectName().toStdString();
    const QStringList faults = layoutFaults(clientArea->size(), controls, overhangs);
    EXPECT_TRUE(faults.isEmpty()) << clientArea->objectName().toStdString() << ":\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

void expectTidyMenu(QMenu* menu) {
    // Sizes the menu to its items before their geometry and its size are read.
    menu->adjustSize();
    const std::vector<Placed> items = itemsOf(menu);
    EXPECT_FALSE(items.empty()) << menu->objectName().toStdString();
    const QStringList faults = layoutFaults(menu->size(), items);
    EXPECT_TRUE(faults.isEmpty()) << menu->objectName().toStdString() << ":\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

QString renderPath(const QString& name) {
    // The build directory macro is joined to "/render" at compile time. mkpath makes the folder
    // when missing, and its result is not checked.
    const QString dir = QStringLiteral(PEMLYN_BUILD_DIR "/render");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

void render(QWidget* widget, const QString& name) {
    // A pop-up menu is drawn where it stands; shown, it would wait for a choice.
    if (widget->windowType() != Qt::Popup) {
        widget->show();
    }
    // Lets pending layout and paint events run before grabbing.
    QCoreApplication::processEvents();
    const QPixmap picture = widget->grab();
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    EXPECT_TRUE(picture.save(renderPath(name))) << renderPath(name).toStdString();
    // An enlarged copy for looking at the details.
    EXPECT_TRUE(picture.toImage().scaled(picture.size() * 2).save(renderPath(name + QStringLiteral("_x2"))));
}

// Traced: "Save && &Exit" becomes "Save \x01 &Exit", then "Save \x01 Exit", then "Save & Exit".
// This relies on the caption containing no \x01 of its own.
QString withoutAccessKeys(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

}  // namespace pemlyn::test
