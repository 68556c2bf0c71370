#include "tagdb/tagsearch.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace pemlyn {

namespace {

bool isAscii(QStringView text) {
    return std::ranges::all_of(text, [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

QString TaglineSearch::Fold(QStringView text) {
    if (isAscii(text)) {
        // Most taglines: their lower case is their folding, and they carry no marks.
        return text.toString().toLower();
    }
    const QString apart = text.toString().normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(apart.size());
    for (const QChar c : apart) {
        if (c.category() != QChar::Mark_NonSpacing && c != QChar(u'\0')) {
            bare += c;
        }
    }
    // Full folding (ß to ss), which Qt's own does not do.
    QString out(bare.size() * 3 + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const UChar*>(bare.constData()),
                                    static_cast<int32_t>(bare.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) {
        return bare.toCaseFolded();
    }
    out.truncate(n);
    return out;
}

TaglineSearch::TaglineSearch(const engine::Recordset& source) {
    const std::shared_ptr<engine::Recordset> reader = source.Clone();
    reader->ForEachRow([this](const engine::Row& row) {
        starts_.push_back(folded_.size());
        folded_ += Fold(row.text);
        folded_ += QChar(u'\0');
    });
    starts_.push_back(folded_.size());
    folded_.squeeze();
}

int TaglineSearch::rowAt(qsizetype offset) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<int>(after - starts_.begin()) - 1;
}

int TaglineSearch::Find(const QString& text, int from, bool forward, bool* wrapped) const {
    if (wrapped) {
        *wrapped = false;
    }
    const QString needle = Fold(text);
    const int rows = count();
    if (needle.isEmpty() || rows == 0) {
        return -1;
    }
    from = std::clamp(from, 0, rows - 1);
    if (forward) {
        qsizetype at = folded_.indexOf(needle, starts_[size_t(from)]);
        if (at < 0) {
            // Round to the first row: only the rows before `from` are left to look at.
            at = QStringView(folded_).first(starts_[size_t(from)]).indexOf(needle);
            if (at < 0) {
                return -1;
            }
            if (wrapped) {
                *wrapped = true;
            }
        }
        return rowAt(at);
    }
    // The last match that ends within row `from` (before its NUL).
    const qsizetype end = starts_[size_t(from) + 1] - 1;
    qsizetype at = end - needle.size() >= 0 ? folded_.lastIndexOf(needle, end - needle.size()) : -1;
    if (at < 0) {
        // Round to the last row: only the rows after `from` are left.
        at = QStringView(folded_).sliced(end).lastIndexOf(needle);
        if (at >= 0) {
            at += end;
        } else {
            return -1;
        }
        if (wrapped) {
            *wrapped = true;
        }
    }
    return rowAt(at);
}

}  // namespace pemlyn
