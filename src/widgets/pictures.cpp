/*
 * Draws the program's SVG resources as pixmaps and icons, registering the compiled resource bundle
 * once before any rendering. svgPixmap renders immediately at the application's device pixel
 * ratio. pemlynIcon wraps a picture in an engine that renders each size on first request and
 * caches it. The style proxy replaces the horizontal toolbar overflow arrow with an icon that asks
 * the base style for the real one only when first used.
 */
#include "widgets/pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cmath>
#include <functional>
#include <map>
#include <utility>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initResourcesOnce() {
    // A static local is initialised once, even across threads, so the resource is registered only
    // on the first call.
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
    // An unreadable resource or an empty target size gives a null pixmap.
    if (!renderer.isValid() || pixels.isEmpty()) {
        return {};
    }
    QPixmap pixmap(pixels);
    // A new pixmap's contents are undefined, so it is cleared first to keep areas the SVG leaves
    // uncovered transparent.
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
    // Falls back to 1 without a QGuiApplication. For example, 16x16 at ratio 1.5 renders 24x24
    // device pixels, and tagging it 1.5 makes it lay out as 16x16.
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
        // Width goes in the high 32 bits and height in the low, so each size gets its own entry.
        // For example, 16x24 becomes (16<<32)|24.
        const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
        auto it = drawn_.find(key);
        if (it == drawn_.end()) {
            // The pixmap is rendered at exactly the asked size, and the cache ignores mode, so
            // every mode shares one rendering per size.
            it = drawn_.emplace(key, render(picture_, size)).first;
        }
        // The disabled look is derived from the cached pixmap by the current style on every call
        // and is not cached. Without an application object, the normal pixmap is returned.
        if (mode == QIcon::Disabled && !it->second.isNull() && qApp != nullptr) {
            QStyleOption option;
            option.palette = QApplication::palette();
            return QApplication::style()->generatedIconPixmap(mode, it->second, &option);
        }
        return it->second;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        // The rectangle is scaled to device pixels so the rendering is sharp, and drawPixmap fits
        // it back into rect.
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
        // These sizes are only advertised; pixmap renders whatever size is requested.
        for (int side : {16, 24, 32, 48, 64, 128, 256}) {
            sizes.append(QSize(side, side));
        }
        return sizes;
    }
    // The icon is reported as non-null even when the resource is invalid; such an icon draws null
    // pixmaps.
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

namespace {

// An icon made by `make` when it is first asked anything, then answering as that icon.
class DeferredIconEngine final : public QIconEngine {
  public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Into the rectangle as given, which the icon has aligned already, as a style's icon paints.
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, icon().pixmap(rect.size(), ratio, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // Asked in device pixels, as the icon asks its engine.
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
        icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        icon().addFile(fileName, size, mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

  private:
    // The factory runs on the first call of any method and is then cleared. A clone taken before
    // that call carries the factory and makes its own icon.
    QIcon& icon() {
        if (make_) {
            made_ = make_();
            make_ = nullptr;
        }
        return made_;
    }

    std::function<QIcon()> make_;
    QIcon made_;
};

class DeferredOverflowArrowStyle final : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                       const QWidget* widget) const override {
        // Only the horizontal extension arrow requested without an option is deferred; every other
        // request goes straight to the base style.
        if (standardIcon != SP_ToolBarHorizontalExtensionButton || option != nullptr) {
            return QProxyStyle::standardIcon(standardIcon, option, widget);
        }
        // These are guarded pointers: if the style or widget is destroyed before first use, the
        // factory gives an empty icon or passes no widget.
        QPointer<const QStyle> base(baseStyle());
        QPointer<const QWidget> asking(widget);
        return QIcon(new DeferredIconEngine([base, asking, standardIcon] {
            return base ? base->standardIcon(standardIcon, nullptr, asking.data()) : QIcon();
        }));
    }
};

}  // namespace

QStyle* styleWithDeferredOverflowArrow(QStyle* style) {
    // QProxyStyle takes ownership of style.
    return new DeferredOverflowArrowStyle(style);
}

}  // namespace pemlyn
