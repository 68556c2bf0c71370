/*
 * Tests CenterForm, which places a form on a fixed test screen by a placement code and leaves its
 * size as it is, and RoundHalfEven, which rounds halves to the even neighbour. One parameterised
 * test runs a table of cases: code 0 and unknown or negative codes centre, 10 and 11 go to the top
 * left and right, 20 and 21 to the bottom left and right. Sizes are first rounded to whole twips,
 * halves to even. A second test records each changed signal to prove that top is set before left.
 */
#include "forms/formplacement.h"
#include "core/vbtext.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

namespace pemlyn {
namespace {

// One row of the table: what describes the case; left and top are the position expected after
// CenterForm.
struct PlacementCase {
    const char* what;
    double screenWidth, screenHeight;
    double formWidth, formHeight;
    int16_t code;
    double left, top;
};

// gtest finds this PrintTo, so a failing parameter is shown by its description instead of as raw
// bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.what;
}

class CenterFormTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CenterFormTest, PlacesTheWindow) {
    const PlacementCase& c = GetParam();
    test::FixedScreen screen;
    screen.width = c.screenWidth;
    screen.height = c.screenHeight;
    FormState form(QStringLiteral("frmTest"));
    // Left and top start at -777, so a case that expects 0 cannot pass when CenterForm leaves them
    // alone.
    form.setLeft(-777);
    form.setTop(-777);
    form.setSize(c.formWidth, c.formHeight);

    CenterForm(form, c.code, screen);

    EXPECT_DOUBLE_EQ(form.left(), c.left) << c.what;
    EXPECT_DOUBLE_EQ(form.top(), c.top) << c.what;
    // The size is only read.
    EXPECT_DOUBLE_EQ(form.width(), c.formWidth);
    EXPECT_DOUBLE_EQ(form.height(), c.formHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CenterFormTest,
    ::testing::Values(
        PlacementCase{"centred, even sizes", 9600, 7200, 4800, 3600, 0, 2400, 1800},
        PlacementCase{"centred, odd sizes leave half a twip", 9600, 7200, 4801, 3601, 0, 2399.5, 1799.5},
        PlacementCase{"top left", 9600, 7200, 4801, 3601, 10, 0, 0},
        PlacementCase{"top right", 9600, 7200, 4801, 3601, 11, 4799, 0},
        PlacementCase{"bottom left", 9600, 7200, 4801, 3601, 20, 0, 3599},
        PlacementCase{"bottom right, flush with the corner", 9600, 7200, 4801, 3601, 21, 4799, 3599},
        PlacementCase{"an unknown code centres", 9600, 7200, 4800, 3600, 12, 2400, 1800},
        PlacementCase{"a negative code centres", 9600, 7200, 4800, 3600, -1, 2400, 1800},
        PlacementCase{"a window larger than the screen", 9600, 7200, 12000, 9000, 0, -1200, -900},
        PlacementCase{"larger than the screen, bottom right", 9600, 7200, 12000, 9000, 21, -2400, -1800},
        // Each size is first rounded to whole twips, halves to even.
        PlacementCase{"window halves round down to even", 9600, 7200, 4800.5, 3600.5, 21, 4800, 3600},
        PlacementCase{"window halves round up to even", 9600, 7200, 4801.5, 3601.5, 21, 4798, 3598},
        PlacementCase{"screen halves round to even", 9600.5, 7201.5, 4800, 3600, 21, 4800, 3602},
        PlacementCase{"rounded sizes, then real division", 9600.5, 7200.5, 4801.5, 3601.5, 0, 2399, 1799},
        PlacementCase{"fractions other than halves round to nearest", 9600.4, 7200.6, 4800.6, 3600.4, 21,
                      4799, 3601}));

TEST(CenterForm, SetsTopBeforeLeft) {
    test::FixedScreen screen;
    screen.width = 9600;
    screen.height = 7200;
    FormState form(QStringLiteral("frmTest"));
    form.setSize(4800, 3600);
    std::vector<std::pair<double, double>> seen;
    // The handler is connected after setSize, so only the changes CenterForm makes are recorded.
    QObject::connect(&form, &FormState::changed, [&] { seen.emplace_back(form.left(), form.top()); });

    CenterForm(form, 0, screen);

    ASSERT_EQ(seen.size(), 2u);
    // Two signals: in the first, top is already 1800 while left is still 0; in the second, both
    // are set.
    EXPECT_EQ(seen[0], std::make_pair(0.0, 1800.0));
    EXPECT_EQ(seen[1], std::make_pair(2400.0, 1800.0));
}

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
    // Halves go to the even neighbour on both sides of zero; values just off a half, such as
    // 2.4999 and 2.5001, round to nearest, and whole numbers stay as they are.
    const std::pair<double, double> cases[] = {{0.5, 0},    {1.5, 2},   {2.5, 2},   {3.5, 4},
                                               {-0.5, 0},   {-1.5, -2}, {-2.5, -2}, {2.4999, 2},
                                               {2.5001, 3}, {7, 7},     {-7.2, -7}};
    for (auto [in, out] : cases) {
        EXPECT_DOUBLE_EQ(RoundHalfEven(in), out) << in;
    }
}

}  // namespace
}  // namespace pemlyn
