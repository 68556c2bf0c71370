#include "widgets/classicfont.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace pemlyn {

QFont classicUiFont() {
    static const QFont font = [] {
        QFont f;
        f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                       QStringLiteral("Tahoma"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("DejaVu Sans")});
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(8.0);
        // The classic face averages 5.75 pixels a character over the alphabet at 96 dpi; wider
        // faces are scaled down to that width.
        const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
        const double target = 5.75 * dpi / 96.0;
        const double average = QFontMetricsF(f).horizontalAdvance(alphabet) / alphabet.size();
        if (average > target) {
            f.setPointSizeF(std::floor(8.0 * target / average * 4.0) / 4.0);
        }
        return f;
    }();
    return font;
}

QFont boldClassicFont(double pointSize) {
    QFont font = classicUiFont();
    // The classic dialog font is 8.25 points at its design size.
    font.setPointSizeF(classicUiFont().pointSizeF() * pointSize / 8.25);
    font.setBold(true);
    return font;
}

}  // namespace pemlyn
