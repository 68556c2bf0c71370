#include "widgets/pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initResourcesOnce() {
    static const bool done = [] {
        Q_INIT_RESOURCE(pemlyn);
        return true;
    }();
    (void)done;
}

namespace pemlyn {

namespace {

// Renders at exactly `pixels` device pixels.
QPixmap render(const QString& resourcePath, QSize pixels) {
    initResourcesOnce();
    QSvgRenderer renderer(resourcePath);
    if (!renderer.isValid() || pixels.isEmpty()) {
        return {};
    }
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return pixmap;
}

}  // namespace

void initPemlynResources() {
    initResourcesOnce();
}

QPixmap svgPixmap(const QString& resourcePath, QSize size) {
    if (size.isEmpty()) {
        return {};
    }
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap = render(resourcePath, QSize(static_cast<int>(std::ceil(size.width() * ratio)),
                                                static_cast<int>(std::ceil(size.height() * ratio))));
    if (!pixmap.isNull()) {
        pixmap.setDevicePixelRatio(ratio);
    }
    return pixmap;
}

QIcon pemlynIcon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(render(pictures::kProgramIcon, QSize(side, side)));
    }
    return icon;
}

}  // namespace pemlyn
