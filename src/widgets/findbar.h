#pragma once
// The find bar over the tagline list: what is typed is looked for anywhere in the taglines, letter
// case and accents aside; Enter and F3 go on to the next match, Shift+Enter and Shift+F3 back,
// Escape closes it. A match becomes the list's current tagline, as a click in the list makes it.
#include "state/appcontext.h"

#include <QFrame>

#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;

namespace pemlyn {

class TaglineCombo;
class TaglineSearch;

class FindBar : public QFrame {
    Q_OBJECT
  public:
    FindBar(AppContext& app, TaglineCombo* list, QWidget* parent = nullptr);
    ~FindBar() override;

    QLineEdit* edit() const { return edit_; }
    // What the bar says about the last search: empty, "Not found", or where it went round.
    QString note() const;
    // The next (or previous) match after the list's current row; the bar need not be open.
    void findAgain(bool forward);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Typing: from the current row on, so that a longer text stays on a row that still holds it.
    void typed();
    // From the current row (itself included, or the next one on), or from the top without one.
    void find(bool forward, bool fromCurrent);
    // The folded texts, read the first time they are needed after the list was re-read.
    const TaglineSearch* search();
    void close();
    void sync();

    AppContext& app_;
    TaglineCombo* list_;
    QLineEdit* edit_;
    QToolButton* previous_;
    QToolButton* next_;
    QLabel* note_;
    std::unique_ptr<TaglineSearch> search_;
};

}  // namespace pemlyn
