#include "widgets/pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <utility>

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

namespace {

// A picture as an icon, drawn at a size only when that size is asked for: a window system that shows
// no icon (offscreen) never draws one, and the start does not wait for seven renderings.
class PictureIconEngine final : public QIconEngine {
  public:
    explicit PictureIconEngine(QString picture) : picture_(std::move(picture)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        (void)state;
        const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
        auto it = drawn_.find(key);
        if (it == drawn_.end()) {
            it = drawn_.emplace(key, render(picture_, size)).first;
        }
        if (mode == QIcon::Disabled && !it->second.isNull() && qApp != nullptr) {
            QStyleOption option;
            option.palette = QApplication::palette();
            return QApplication::style()->generatedIconPixmap(mode, it->second, &option);
        }
        return it->second;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        (void)mode;
        (void)state;
        return size;
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        (void)mode;
        (void)state;
        QList<QSize> sizes;
        for (int side : {16, 24, 32, 48, 64, 128, 256}) {
            sizes.append(QSize(side, side));
        }
        return sizes;
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new PictureIconEngine(*this); }

  private:
    QString picture_;
    std::map<quint64, QPixmap> drawn_;
};

}  // namespace

QIcon pemlynIcon() {
    initResourcesOnce();
    return QIcon(new PictureIconEngine(pictures::kProgramIcon));
}

}  // namespace pemlyn
