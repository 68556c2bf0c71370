/*
 * Converts text between CR LF line breaks and the LF-only form widgets use, and maps character
 * positions between the two forms, counting a CR LF pair as one widget character.
 */
#include "widgets/crlftext.h"

#include <algorithm>

namespace pemlyn {

namespace {
bool crlfAt(const QString& text, int i) {
    return text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n');
}
}  // namespace

QString textForWidget(const QString& formText) {
    QString text = formText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A lone CR also becomes LF, so after textFromWidget it comes back as CR LF.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString textFromWidget(const QString& widgetText) {
    QString text = widgetText;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

int formToWidgetPosition(const QString& formText, int position) {
    position = std::clamp(position, 0, static_cast<int>(formText.size()));
    int shown = 0;
    // Example: in "a\r\nb", position 3 (before b) counts a, skips the CR, counts the LF, and gives
    // widget position 2. A lone CR counts as one, since it is shown as a line feed.
    for (int i = 0; i < position; ++i) {
        // A CR that starts a CR LF pair is not shown on its own.
        if (!crlfAt(formText, i)) {
            ++shown;
        }
    }
    return shown;
}

int widgetToFormPosition(const QString& formText, int widgetPosition) {
    int shown = 0;
    int i = 0;
    const int size = static_cast<int>(formText.size());
    // A pair is stepped over whole, so the result never falls between CR and LF, and it stops at
    // the text's size if the widget position lies beyond it.
    while (i < size && shown < widgetPosition) {
        i += crlfAt(formText, i) ? 2 : 1;
        ++shown;
    }
    return i;
}

}  // namespace pemlyn
