// Line breaks and character positions between the form's CR LF text and the widget's.
#include "widgets/crlftext.h"

#include <gtest/gtest.h>

namespace pemlyn {
namespace {

struct PositionCase {
    QString formText;
    int formPosition;
    int widgetPosition;
};

TEST(TextPositions, CrLfCountsTwiceInTheFormAndOnceInTheWidget) {
    const QString two = QStringLiteral("ab\r\ncd");
    const PositionCase cases[] = {
        {two, 0, 0},
        {two, 2, 2},
        {two, 4, 3},
        {two, 6, 5},
        {QStringLiteral("\r\n\r\nx"), 4, 2},
        {QStringLiteral("\r\n\r\nx"), 5, 3},
        // A lone CR or LF is one character in both.
        {QStringLiteral("a\rb"), 3, 3},
        {QStringLiteral("a\nb"), 2, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formToWidgetPosition(c.formText, c.formPosition), c.widgetPosition)
            << c.formText.toStdString() << " @" << c.formPosition;
        EXPECT_EQ(widgetToFormPosition(c.formText, c.widgetPosition), c.formPosition)
            << c.formText.toStdString() << " @" << c.widgetPosition;
    }
    // A position inside a CR LF pair shows before the line feed; past the end is clamped.
    EXPECT_EQ(formToWidgetPosition(two, 3), 2);
    EXPECT_EQ(formToWidgetPosition(two, 99), 5);
    EXPECT_EQ(widgetToFormPosition(two, 99), 6);
    EXPECT_EQ(textForWidget(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(textFromWidget(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
}

}  // namespace
}  // namespace pemlyn
