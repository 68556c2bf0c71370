#pragma once
// A status bar of numbered panels bound to a StatusBarState: text panels show the state's texts,
// date and time panels keep themselves current.
#include "forms/controls.h"

#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace pemlyn {

// `text` cut to `width` pixels: a path loses the middle of its folders, never its file name, and
// any other text its middle.
QString elidedPath(const QString& text, const QFontMetrics& metrics, int width);

struct StatusPanel {
    enum class Content { Text, Date, Time };
    enum class Sizing {
        Fixed,     // the design width
        Contents,  // fits its contents, at least the minimum
        Spring,    // shares the free width with the other springs, at least the minimum
    };
    Content content = Content::Text;
    Sizing sizing = Sizing::Fixed;
    Qt::Alignment alignment = Qt::AlignHCenter;
    double minimumTwips = 0;
    double designTwips = 750;
    QPixmap picture;  // shown before the text
};

class StatusBarWidget : public QWidget {
    Q_OBJECT
  public:
    // `now` gives the moment the date and time panels show.
    StatusBarWidget(StatusBarState& state, std::vector<StatusPanel> panels, std::function<QDateTime()> now,
                    QWidget* parent = nullptr);

    int panelCount() const { return static_cast<int>(panels_.size()); }
    // Panels are numbered from 1: what the panel shows, and where.
    QString panelText(int index) const;
    QRect panelRect(int index) const;
    // Re-reads the clock now (the bar does this every second by itself).
    void updateClock();
    // What a panel shows in its place: a text too long is cut in the middle of its path, so that
    // the file name stays; and the tooltip at a point: the whole text of the panel there.
    QString shownText(int index) const;
    QString toolTipAt(const QPoint& point) const;
    // The state's note, shown across the bar instead of the panels until its time is up.
    QString shownNote() const;
    static constexpr int kNoteMilliseconds = 5000;
    void setNoteDuration(int milliseconds) { noteDuration_ = milliseconds; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void relayout();
    void followNote();
    int contentsWidth(int index) const;
    // Where a panel's text stands.
    QRect textRect(int index) const;

    QPointer<StatusBarState> state_;
    std::vector<StatusPanel> panels_;
    std::vector<QRect> rects_;
    std::function<QDateTime()> now_;
    QString dateText_;
    QString timeText_;
    QTimer clock_;
    QTimer note_;
    int noteDuration_ = kNoteMilliseconds;
    int notesSeen_ = 0;
};

}  // namespace pemlyn
