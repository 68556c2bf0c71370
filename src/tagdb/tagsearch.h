#pragma once
// Finding a tagline by any part of its text, without regard to letter case and accents: the texts of
// the open table, folded once in the order the tagline list shows them, and searched as one block,
// so that a key typed into the find bar costs a scan of memory, not of the database.
#include "engine/engine.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace pemlyn {

class TaglineSearch {
  public:
    // Reads every record of `source` once, in its current index order, through a copy of it.
    // Failures of the database raise PemlynError.
    explicit TaglineSearch(const engine::Recordset& source);

    // A text as the search compares it: compatibility forms taken apart, accents and other marks
    // dropped, letter case fully folded ("Straße" and "STRASSE" alike).
    static QString Fold(QStringView text);

    // How many rows were read.
    int count() const { return static_cast<int>(starts_.size()) - 1; }

    // The next row whose text holds `text`, from row `from` on (itself included) and round past the
    // last row to the first; backwards from `from` when `forward` is false. -1 when no row holds it,
    // or when `text` folds to nothing. `wrapped`, when given, says whether the search went round.
    int Find(const QString& text, int from, bool forward, bool* wrapped = nullptr) const;

  private:
    int rowAt(qsizetype offset) const;

    // Every folded text, each ended by a NUL that no folded search text holds, so that no match
    // crosses from one tagline into the next.
    QString folded_;
    // Where each row's text begins in folded_, and after the last the length of folded_.
    std::vector<qsizetype> starts_;
};

}  // namespace pemlyn
