// The order and equality of taglines: equal when their full Unicode case foldings are equal, ordered
// by the English (United States) collator without regard to case, ties broken on the folded text.
// The sort key of a text is thus (collation of its folding, its folding), which makes a total order
// whose equal elements are exactly the texts that differ only in letter case.
//
// Compiled twice: into the engine and into the SQLite extension that lets other programs use our
// files, so it needs nothing but ICU and the C++ library.
#include "engine/collation.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace pemlyn::engine::collation {

namespace {

// UTF-16 text on the stack while it is short (taglines are), on the heap once it grew beyond; a
// shrinking resize keeps the content where it is.
class Buffer {
  public:
    void resize(int n) {
        size_ = std::max(n, 0);
        if (size_ > int(small_.size()) && int(large_.size()) < size_) {
            if (large_.empty()) {
                large_.assign(small_.begin(), small_.end());
            }
            large_.resize(size_t(size_));
        }
    }
    UChar* data() { return large_.empty() ? small_.data() : large_.data(); }
    int size() const { return size_; }

  private:
    std::array<UChar, 256> small_{};
    std::vector<UChar> large_;
    int size_ = 0;
};

class Collator {
  public:
    Collator() {
        UErrorCode status = U_ZERO_ERROR;
        // Fixed, so that the order of a file never depends on the user's locale.
        collator_ = ucol_open("en_US", &status);
        if (U_FAILURE(status)) {
            collator_ = nullptr;
            return;
        }
        ucol_setStrength(collator_, UCOL_SECONDARY);  // accents count, case does not
        ucol_setAttribute(collator_, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    }
    ~Collator() {
        if (collator_) {
            ucol_close(collator_);
        }
    }
    const UCollator* get() const { return collator_; }

  private:
    UCollator* collator_ = nullptr;
};

const UCollator* collator() {
    static const Collator instance;
    return instance.get();
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

void fold(const UChar* text, int length, Buffer& out) {
    out.resize(std::max(length, 1));
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = u_strFoldCase(out.data(), out.size(), text, length, U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(n);
        status = U_ZERO_ERROR;
        n = u_strFoldCase(out.data(), out.size(), text, length, U_FOLD_CASE_DEFAULT, &status);
    }
    out.resize(U_FAILURE(status) ? 0 : n);
}

// Both texts folded already.
int compareFolded(const UChar* a, int na, const UChar* b, int nb) {
    int byCodePoint = sign(u_strCompare(a, na, b, nb, true));
    if (byCodePoint == 0) {
        return 0;
    }
    if (const UCollator* c = collator()) {
        int byCollator = ucol_strcoll(c, a, na, b, nb);
        if (byCollator != UCOL_EQUAL) {
            return byCollator;
        }
    }
    return byCodePoint;
}

int compareFoldable(const UChar* a, int na, const UChar* b, int nb) {
    Buffer fa;
    Buffer fb;
    fold(a, na, fa);
    fold(b, nb, fb);
    return compareFolded(fa.data(), fa.size(), fb.data(), fb.size());
}

void fromUtf8(const char* text, int length, Buffer& out) {
    out.resize(std::max(length, 1));
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = 0;
    // Bytes that are not UTF-8 (a foreign file) become U+FFFD rather than failing the comparison.
    u_strFromUTF8WithSub(out.data(), out.size(), &n, text, length, 0xFFFD, nullptr, &status);
    out.resize(U_FAILURE(status) ? 0 : n);
}

bool isAscii(const char* text, int length) {
    for (int i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

unsigned char asciiLower(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? u + 32 : u;
}

// The collator's primary weight of each ASCII character, as its rank (0: ignored altogether, as the
// control characters are). At secondary strength ASCII has no accents and every character is one
// collation element, so comparing these ranks, ignored characters skipped, gives exactly the
// collator's answer; the collation tests check the table against ICU character by character and on
// a large corpus.
constexpr unsigned char kAsciiRank[128] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  2,  3,  4,  5,  0,  0,   // controls; tab to CR
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   //
    6,  12, 16, 28, 38, 29, 27, 15, 17, 18, 24, 32, 9,  8,  14, 25,  //  !"#$%&'()*+,-./
    39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 11, 10, 33, 34, 35, 13,  // 0-9 :;<=>?
    23, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,  // @A-O
    64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 19, 26, 20, 31, 7,   // P-Z [\]^_
    30, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,  // `a-o
    64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 21, 36, 22, 37, 0,   // p-z {|}~ DEL
};

// The collator's answer, without it, when the texts differ in their ASCII beginnings (two ASCII texts
// are all beginning): up to the first character that is not ASCII each is one collation element,
// and the first difference of primary weights decides whatever follows. 0 when those beginnings do
// not decide.
int collateAscii(const char* a, int na, const char* b, int nb) {
    int i = 0;
    int j = 0;
    for (;;) {
        while (i < na && static_cast<unsigned char>(a[i]) < 0x80 &&
               kAsciiRank[static_cast<unsigned char>(a[i])] == 0) {
            ++i;
        }
        while (j < nb && static_cast<unsigned char>(b[j]) < 0x80 &&
               kAsciiRank[static_cast<unsigned char>(b[j])] == 0) {
            ++j;
        }
        const bool moreA = i < na;
        const bool moreB = j < nb;
        if ((moreA && static_cast<unsigned char>(a[i]) >= 0x80) ||
            (moreB && static_cast<unsigned char>(b[j]) >= 0x80)) {
            return 0;
        }
        if (!moreA || !moreB) {
            // One ended: it is first when the other goes on with a character that weighs.
            return int(moreA) - int(moreB);
        }
        const int d = int(kAsciiRank[static_cast<unsigned char>(a[i])]) -
                      int(kAsciiRank[static_cast<unsigned char>(b[j])]);
        if (d != 0) {
            return sign(d);
        }
        ++i;
        ++j;
    }
}

// The folding of ASCII text is its lower case, and the collator's secondary strength does not see
// the case of ASCII letters: this path gives exactly what the general one would, without copies and
// without the collator.
int compareAscii(const char* a, int na, const char* b, int nb) {
    int byFolded = 0;
    const int n = std::min(na, nb);
    for (int i = 0; i < n && byFolded == 0; ++i) {
        byFolded = int(asciiLower(a[i])) - int(asciiLower(b[i]));
    }
    if (byFolded == 0) {
        byFolded = na - nb;
    }
    if (byFolded == 0) {
        return 0;
    }
    const int byCollator = collateAscii(a, na, b, nb);
    return byCollator != 0 ? byCollator : sign(byFolded);
}

}  // namespace

int compareUtf8(void*, int na, const void* pa, int nb, const void* pb) {
    const char* a = static_cast<const char*>(pa);
    const char* b = static_cast<const char*>(pb);
    if (isAscii(a, na) && isAscii(b, nb)) {
        return compareAscii(a, na, b, nb);
    }
    if (const int byStart = collateAscii(a, na, b, nb); byStart != 0) {
        return byStart;
    }
    Buffer ua;
    Buffer ub;
    fromUtf8(a, na, ua);
    fromUtf8(b, nb, ub);
    return compareFoldable(ua.data(), ua.size(), ub.data(), ub.size());
}

int compareUtf16(const char16_t* a, int na, const char16_t* b, int nb) {
    return compareFoldable(reinterpret_cast<const UChar*>(a), na, reinterpret_cast<const UChar*>(b), nb);
}

namespace {

// FNV-1a over the scheme of this file and both versions (bump the scheme when the comparison changes).
int versionHash(unsigned char scheme, const UVersionInfo (&versions)[2]) {
    uint32_t hash = 2166136261u;
    auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 16777619u; };
    mix(scheme);
    for (const auto& v : versions) {
        for (unsigned char byte : v) {
            mix(byte);
        }
    }
    return int(hash & 0x7fffffff);
}

}  // namespace

int version() {
    // From the library's version rather than the collator's, so that opening a file does not open
    // the collator (a pick by record number compares no texts): a collator's rules change only with
    // the ICU release that carries them.
    UVersionInfo versions[2] = {};
    u_getVersion(versions[0]);
    u_getUnicodeVersion(versions[1]);
    return versionHash(2, versions);
}

int previousVersion() {
    // The scheme before: the collator's own version, which needs the collator opened.
    UVersionInfo versions[2] = {};
    if (const UCollator* c = collator()) {
        ucol_getVersion(c, versions[0]);
    }
    u_getUnicodeVersion(versions[1]);
    return versionHash(1, versions);
}

}  // namespace pemlyn::engine::collation
