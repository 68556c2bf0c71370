// The layout check itself: it must find the faults it is there for, and not count a control inside
// its frame as an overlap.
#include "layout_check.h"
#include "dialog_test_support.h"
#include "widgets/classicwidgets.h"

#include <QGroupBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// A plain control: no caption and no controls inside.
Placed control(const char* name, int x, int y, int w, int h) {
    return {QString::fromLatin1(name), QRect(x, y, w, h), 0, {}, {}};
}

// A frame whose line runs 6 pixels down (half its caption) and 2 pixels in from its edges.
Placed frame(const char* name, int x, int y, int w, int h, std::vector<Placed> inside) {
    // With w=100 and h=60 the inside line is (2,8 96x50), so a control inside must span x 2..97
    // and y 8..57. Its top must also be at 12 or below, the caption height.
    return {QString::fromLatin1(name), QRect(x, y, w, h), 12, std::move(inside), QRect(2, 8, w - 4, h - 10)};
}

// Each case is checked in a 200x100 client area. The number of faults must match exactly, and each
// line must contain the expected piece in the same order.
TEST(LayoutCheck, FindsEachFaultAndOnlyThose) {
    const struct {
        const char* what;
        std::vector<Placed> controls;
        std::vector<Overhang> overhangs;
        QStringList faults;  // a piece of each expected line, in order
    } cases[] = {
        {"side by side, touching", {control("a", 0, 0, 50, 20), control("b", 50, 0, 50, 20)}, {}, {}},
        {"a control in a frame, below its caption",
         {frame("fra", 10, 10, 100, 60, {control("cmd", 5, 15, 40, 20)})},
         {},
         {}},
        {"overlapping",
         {control("a", 0, 0, 50, 20), control("b", 49, 0, 50, 20)},
         {},
         {"a (0,0 50x20) overlaps b"}},
        {"past the right edge",
         {control("a", 160, 0, 41, 20)},
         {},
         {"a (160,0 41x20) is not inside the client area"}},
        {"above the top", {control("a", 0, -1, 50, 20)}, {}, {"is not inside the client area"}},
        {"above the top as the design allows",
         {control("a", 0, -1, 50, 20)},
         {{"a", QMargins(0, 1, 0, 0)}},
         {}},
        {"further above than the design allows",
         {control("a", 0, -2, 50, 20)},
         {{"a", QMargins(0, 1, 0, 0)}},
         {"is not inside"}},
        {"sticking out of its frame",
         {frame("fra", 10, 10, 100, 60, {control("cmd", 70, 15, 40, 20)})},
         {},
         {"cmd (70,15 40x20) is not inside fra"}},
        {"on the frame's caption",
         {frame("fra", 10, 10, 100, 60, {control("cmd", 5, 11, 40, 20)})},
         {},
         {"cmd (5,11 40x20) covers the caption of fra"}},
        {"across the frame's bottom line",
         {frame("fra", 10, 10, 100, 60, {control("cmd", 5, 39, 40, 20)})},
         {},
         {"cmd (5,39 40x20) crosses the line of fra"}},
        {"across the frame's left line",
         {frame("fra", 10, 10, 100, 60, {control("cmd", 1, 15, 40, 20)})},
         {},
         {"cmd (1,15 40x20) crosses the line of fra"}},
        {"overlapping inside a frame",
         {frame("fra", 10, 10, 100, 60, {control("one", 5, 15, 40, 20), control("two", 30, 30, 40, 20)})},
         {},
         {"one (5,15 40x20) overlaps two (30,30 40x20) in fra"}},
        {"two frames that overlap",
         {frame("upper", 0, 0, 200, 50, {}), frame("lower", 0, 49, 200, 50, {})},
         {},
         {"upper (0,0 200x50) overlaps lower"}},
        {"unnamed", {control("", 0, 0, 10, 10)}, {}, {"an unnamed widget in the client area"}},
    };
    for (const auto& c : cases) {
        const QStringList faults = layoutFaults(QSize(200, 100), c.controls, c.overhangs);
        ASSERT_EQ(faults.size(), c.faults.size()) << c.what << ":\n" << faults.join('\n').toStdString();
        for (qsizetype i = 0; i < faults.size(); ++i) {
            EXPECT_TRUE(faults[i].contains(c.faults[i])) << c.what << ": " << faults[i].toStdString();
        }
    }
}

TEST(LayoutCheck, ReadsFramesAndTheirControlsFromTheWidgets) {
    guiApp();
    // Builds real widgets: a titled QGroupBox holding one button, and a second button beside it in
    // the client area.
    QWidget client;
    client.resize(200, 100);
    auto* box = new QGroupBox(QStringLiteral("Frame"), &client);
    box->setObjectName(QStringLiteral("fraThing"));
    box->setGeometry(10, 10, 120, 80);
    auto* inner = new QPushButton(box);
    inner->setObjectName(QStringLiteral("cmdInner"));
    inner->setGeometry(10, 30, 60, 20);
    auto* outer = new QPushButton(&client);
    outer->setObjectName(QStringLiteral("cmdOuter"));
    outer->setGeometry(140, 10, 50, 20);

    const std::vector<Placed> controls = controlsOf(&client);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].name, QStringLiteral("fraThing"));
    // A titled QGroupBox takes its font's line height as its caption height, and its button's
    // rectangle is read in the box's coordinates.
    EXPECT_EQ(controls[0].captionHeight, box->fontMetrics().height());
    ASSERT_EQ(controls[0].inside.size(), 1u);
    EXPECT_EQ(controls[0].inside[0].rect, QRect(10, 30, 60, 20));
    EXPECT_TRUE(layoutFaults(client.size(), controls).isEmpty());

    // Moved onto the frame, the outer button overlaps it.
    outer->move(100, 10);
    EXPECT_EQ(layoutFaults(client.size(), controlsOf(&client)).size(), 1);
}

TEST(LayoutCheck, AControlOnTheLineOfAClassicFrameIsAFault) {
    guiApp();
    QWidget client;
    client.resize(200, 100);
    auto* box = new ClassicFrame(QStringLiteral("Frame"), &client);
    box->setObjectName(QStringLiteral("fraThing"));
    box->setGeometry(10, 10, 120, 80);
    auto* inner = new QPushButton(box);
    inner->setObjectName(QStringLiteral("cmdInner"));
    const QRect line = box->insideLine();
    // Placed at the left edge of the frame's inside line and just below its caption, the button
    // touches nothing.
    inner->setGeometry(line.left(), box->fontMetrics().height(), 60, 20);
    EXPECT_TRUE(layoutFaults(client.size(), controlsOf(&client)).isEmpty());

    // One pixel onto the line, at the right and at the bottom.
    for (const QRect& onLine :
         {QRect(line.right() - 58, 30, 60, 20), QRect(10, line.bottom() - 18, 60, 20)}) {
        inner->setGeometry(onLine);
        const QStringList faults = layoutFaults(client.size(), controlsOf(&client));
        ASSERT_EQ(faults.size(), 1);
        EXPECT_TRUE(faults[0].contains(QStringLiteral("crosses the line of fraThing")))
            << faults[0].toStdString();
    }
}

}  // namespace
}  // namespace pemlyn::test
