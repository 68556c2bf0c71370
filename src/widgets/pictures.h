#pragma once
// The program's pictures, drawn as SVG and rendered at the size each place needs.
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QStyle;

namespace pemlyn {

namespace pictures {
inline const QString kProgramIcon = QStringLiteral(":/icons/pemlyn.svg");  // sheet of text, blue pencil
inline const QString kAlarmClock = QStringLiteral(":/icons/clock.svg");    // small red alarm clock
inline const QString kStopSign = QStringLiteral(":/icons/stop.svg");
inline const QString kThanks = QStringLiteral(":/icons/thanks.svg");
}  // namespace pictures

// Registers the compiled-in resources (pictures, help pages); call once before using them.
void initPemlynResources();

// The picture at `size` logical pixels, sharp on high-density screens; a null pixmap when the
// resource is missing or not a valid SVG.
QPixmap svgPixmap(const QString& resourcePath, QSize size);

// The window and tray icon, rendered at each size when that size is first asked for.
QIcon pemlynIcon();

// The application's style as it is, but for the menu bar's overflow arrow: made when it is first
// measured or drawn, not when the menu bar is built. Making it reads an image file, which loads every
// image format plugin, and the arrow shows only when the menus do not fit.
QStyle* styleWithDeferredOverflowArrow(QStyle* style);

}  // namespace pemlyn
