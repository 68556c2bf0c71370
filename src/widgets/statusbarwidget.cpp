/*
 * Draws a status bar of panels over a StatusBarState and repaints whenever that state changes.
 * relayout turns each panel's sizing into a pixel rectangle in rects_; textRect, painting and
 * tooltips all read these rectangles, so relayout must run after any change in width, text or
 * clock. A one-second timer refreshes the date and time texts. A status message takes over the
 * whole bar and is cleared by a single-shot timer after noteDuration_. Panel indices are 1-based
 * throughout.
 */
#include "widgets/statusbarwidget.h"

#include "widgets/binders.h"
#include "widgets/twips.h"

#include <qdrawutil.h>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

namespace pemlyn {

namespace {
constexpr int kGap = 2;         // between panels
constexpr int kTextMargin = 4;  // inside a panel, either side of its contents
constexpr int kPictureGap = 3;  // between a picture and its text
}  // namespace

QString elidedPath(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    const qsizetype cut = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    // A separator at index 0 leaves no folder part to shorten, so such paths, and paths with no
    // separator, get middle elision instead.
    if (cut > 0) {
        const QString name = text.mid(cut);  // the separator and the file name
        const int room = width - metrics.horizontalAdvance(name);
        const QString head = metrics.elidedText(text.left(cut), Qt::ElideRight, room);
        // Something of the folders must stay besides the ellipsis, or the middle goes instead.
        if (room > 0 && head.size() > 1) {
            return head + name;
        }
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

StatusBarWidget::StatusBarWidget(StatusBarState& state, std::vector<StatusPanel> panels,
                                 std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent), state_(&state), panels_(std::move(panels)), now_(std::move(now)) {
    setObjectName(state.name());
    connect(&state, &ControlState::changed, this, [this] {
        syncEnabledVisible(this, *state_);
        followNote();
        relayout();
        update();
    });
    note_.setSingleShot(true);
    connect(&note_, &QTimer::timeout, this, [this] {
        if (state_) {
            state_->clearMessage();
        }
    });
    // Messages already counted before construction do not start the clear timer.
    notesSeen_ = state.messageCount();
    connect(&clock_, &QTimer::timeout, this, &StatusBarWidget::updateClock);
    clock_.start(1000);
    updateClock();
    relayout();
}

void StatusBarWidget::followNote() {
    // messageCount tells a newly set message apart from a repaint of the same one. Only a new,
    // non-empty message restarts the timer, and a new message during the wait restarts the full
    // duration.
    if (!state_ || state_->messageCount() == notesSeen_) {
        return;
    }
    notesSeen_ = state_->messageCount();
    if (!state_->message().isEmpty()) {
        note_.start(noteDuration_);
    }
}

QString StatusBarWidget::shownNote() const {
    if (!state_ || state_->message().isEmpty()) {
        return {};
    }
    // The message gets the bar's whole width less the text margins and one pixel on each side.
    return fontMetrics().elidedText(state_->message(), Qt::ElideMiddle, width() - 2 * kTextMargin - 2);
}

QString StatusBarWidget::panelText(int index) const {
    if (index < 1 || index > panelCount()) {
        return {};
    }
    // Date and time panels show the clock's texts; text panels read the state's text for that
    // panel.
    switch (panels_[static_cast<size_t>(index - 1)].content) {
        case StatusPanel::Content::Date:
            return dateText_;
        case StatusPanel::Content::Time:
            return timeText_;
        case StatusPanel::Content::Text:
            break;
    }
    return state_ ? state_->panel(index) : QString();
}

QRect StatusBarWidget::panelRect(int index) const {
    if (index < 1 || index > static_cast<int>(rects_.size())) {
        return {};
    }
    return rects_[static_cast<size_t>(index - 1)];
}

void StatusBarWidget::updateClock() {
    const QDateTime moment = now_ ? now_() : QDateTime::currentDateTime();
    const QLocale locale;
    const QString date = locale.toString(moment.date(), QLocale::ShortFormat);
    const QString time = locale.toString(moment.time(), QLocale::ShortFormat);
    // Layout and repaint happen only when the shown text changes, usually once a minute, even
    // though the timer fires every second.
    if (date != dateText_ || time != timeText_) {
        dateText_ = date;
        timeText_ = time;
        relayout();
        update();
    }
}

int StatusBarWidget::contentsWidth(int index) const {
    // index must be in 1..panelCount(); it is not checked here.
    const StatusPanel& panel = panels_[static_cast<size_t>(index - 1)];
    // A pixel to spare each side: rounding in the scaled font must not elide text that fits.
    int width = fontMetrics().horizontalAdvance(panelText(index)) + 2 * kTextMargin + 2;
    if (!panel.picture.isNull()) {
        width += static_cast<int>(panel.picture.deviceIndependentSize().width()) + kPictureGap;
    }
    return width;
}

void StatusBarWidget::relayout() {
    const int count = panelCount();
    std::vector<int> widths(static_cast<size_t>(count));
    int used = 0;
    int springs = 0;
    for (int i = 1; i <= count; ++i) {
        const StatusPanel& panel = panels_[static_cast<size_t>(i - 1)];
        const int minimum = twipsToPixelsX(panel.minimumTwips, this);
        int width = 0;
        // Fixed panels take their design width. Contents panels take their text and picture width,
        // but never less than the minimum. Spring panels start at the minimum and share whatever
        // space is left.
        switch (panel.sizing) {
            case StatusPanel::Sizing::Fixed:
                width = twipsToPixelsX(panel.designTwips, this);
                break;
            case StatusPanel::Sizing::Contents:
                width = std::max(minimum, contentsWidth(i));
                break;
            case StatusPanel::Sizing::Spring:
                width = minimum;
                ++springs;
                break;
        }
        widths[static_cast<size_t>(i - 1)] = width;
        used += width;
    }
    used += kGap * std::max(0, count - 1);
    if (springs > 0) {
        // Leftover pixels go one each to the first springs, so 121 free pixels over three springs
        // gives 41, 40 and 40. When the panels already overflow, free is 0 and each spring stays
        // at its minimum.
        const int free = std::max(0, width() - used);
        int share = free / springs;
        int rest = free - share * springs;
        for (int i = 0; i < count; ++i) {
            if (panels_[static_cast<size_t>(i)].sizing == StatusPanel::Sizing::Spring) {
                widths[static_cast<size_t>(i)] += share + (rest > 0 ? 1 : 0);
                rest = std::max(0, rest - 1);
            }
        }
    }
    rects_.assign(static_cast<size_t>(count), QRect());
    int x = 0;
    for (int i = 0; i < count; ++i) {
        // Every panel starts 2 pixels below the top and runs to the bottom edge.
        rects_[static_cast<size_t>(i)] = QRect(x, 2, widths[static_cast<size_t>(i)], height() - 2);
        x += widths[static_cast<size_t>(i)] + kGap;
    }
}

void StatusBarWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Spring widths depend on the bar's width, so any resize lays the panels out again.
    relayout();
}

// Returns the area for the text alone. The picture's width and gap are reserved in front of the
// text, and the rectangle runs to the inner right edge.
QRect StatusBarWidget::textRect(int index) const {
    const StatusPanel& panel = panels_[static_cast<size_t>(index - 1)];
    const QRect inner = panelRect(index).adjusted(kTextMargin, 1, -kTextMargin, -1);
    int contents = fontMetrics().horizontalAdvance(panelText(index));
    int picture = 0;
    if (!panel.picture.isNull()) {
        picture = static_cast<int>(panel.picture.deviceIndependentSize().width()) + kPictureGap;
        contents += picture;
    }
    int x = inner.left();
    if (panel.alignment & Qt::AlignHCenter) {
        // Centring uses the text and picture together, so 40 pixels of contents in a 100-pixel
        // inner area start 30 pixels in. Contents that overflow start at the left edge.
        x = inner.left() + std::max(0, (inner.width() - contents) / 2);
    } else if (panel.alignment & Qt::AlignRight) {
        x = std::max(inner.left(), inner.right() - contents);
    }
    x += picture;
    return QRect(x, inner.top(), std::max(0, inner.right() - x + 1), inner.height());
}

QString StatusBarWidget::shownText(int index) const {
    if (index < 1 || index > panelCount()) {
        return {};
    }
    return elidedPath(panelText(index), fontMetrics(), textRect(index).width());
}

QString StatusBarWidget::toolTipAt(const QPoint& point) const {
    if (state_ && !state_->message().isEmpty()) {
        // While a message is shown, any point in the bar gives the full message.
        return rect().contains(point) ? state_->message() : QString();
    }
    for (int i = 1; i <= panelCount(); ++i) {
        if (panelRect(i).contains(point)) {
            // Only text panels give a tooltip: their full text, which matters when shownText has
            // elided it.
            return panels_[static_cast<size_t>(i - 1)].content == StatusPanel::Content::Text ? panelText(i)
                                                                                             : QString();
        }
    }
    return {};
}

bool StatusBarWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The tip is tied to the panel under the pointer; over the gaps between panels the
            // area stays empty.
            QRect area;
            for (int i = 1; i <= panelCount(); ++i) {
                if (panelRect(i).contains(help->pos())) {
                    area = panelRect(i);
                }
            }
            QToolTip::showText(help->globalPos(), tip, this, area);
        }
        // ToolTip events are always consumed here, whether a tip is shown or not.
        return true;
    }
    return QWidget::event(event);
}

void StatusBarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor textColour =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    // A message replaces all panels in the drawing, while rects_ keeps the panel layout for when
    // the message clears.
    if (const QString note = shownNote(); !note.isEmpty()) {
        // One panel across the bar, as a status bar in its simple style shows a text.
        const QRect whole(0, 2, width(), height() - 2);
        qDrawShadePanel(&painter, whole, palette(), true, 1);
        painter.setPen(textColour);
        painter.drawText(whole.adjusted(kTextMargin, 1, -kTextMargin, -1), Qt::AlignLeft | Qt::AlignVCenter,
                         note);
        return;
    }
    for (int i = 1; i <= panelCount(); ++i) {
        const StatusPanel& panel = panels_[static_cast<size_t>(i - 1)];
        const QRect rect = panelRect(i);
        qDrawShadePanel(&painter, rect, palette(), true, 1);
        const QRect inner = rect.adjusted(kTextMargin, 1, -kTextMargin, -1);
        // Clipping to the inside of the frame keeps a long picture or text from drawing over the
        // bevel or into the next panel.
        painter.setClipRect(rect.adjusted(1, 1, -1, -1));
        const QRect text = textRect(i);
        if (!panel.picture.isNull()) {
            const QSizeF pictureSize = panel.picture.deviceIndependentSize();
            // The picture sits just left of the text rectangle and is vertically centred in the
            // inner area.
            const int x = text.left() - kPictureGap - static_cast<int>(pictureSize.width());
            const int y = inner.top() + (inner.height() - static_cast<int>(pictureSize.height())) / 2;
            painter.drawPixmap(QPoint(x, y), panel.picture);
        }
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shownText(i));
        painter.setClipping(false);
    }
}

}  // namespace pemlyn
