// The collation's ASCII path answers without the collator: it must give exactly the order the
// collator gives, which every existing file's indexes were built in.
#include "engine/collation.h"

#include <gtest/gtest.h>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <random>
#include <string>
#include <vector>

namespace pemlyn::test {
namespace {

using engine::collation::compareUtf8;

int sign(int v) {
    return (v > 0) - (v < 0);
}

// The comparison as it was before the ASCII path: every text through ICU (UTF-16 with U+FFFD for
// bytes that are not UTF-8, full case folding, the English collator at secondary strength, ties
// broken by the folded code points).
class Reference {
  public:
    Reference() {
        UErrorCode status = U_ZERO_ERROR;
        collator_ = ucol_open("en_US", &status);
        ucol_setStrength(collator_, UCOL_SECONDARY);
        ucol_setAttribute(collator_, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    }
    ~Reference() { ucol_close(collator_); }
    bool valid() const { return collator_ != nullptr; }

    int compare(const std::string& a, const std::string& b) const {
        const std::u16string fa = folded(a);
        const std::u16string fb = folded(b);
        const auto* pa = reinterpret_cast<const UChar*>(fa.data());
        const auto* pb = reinterpret_cast<const UChar*>(fb.data());
        const int byCodePoint = sign(u_strCompare(pa, int(fa.size()), pb, int(fb.size()), true));
        if (byCodePoint == 0) {
            return 0;
        }
        const int byCollator = ucol_strcoll(collator_, pa, int(fa.size()), pb, int(fb.size()));
        return byCollator != UCOL_EQUAL ? byCollator : byCodePoint;
    }

  private:
    static std::u16string folded(const std::string& text) {
        std::u16string utf16(text.size() + 1, u'\0');
        int32_t n = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(utf16.data()), int32_t(utf16.size()), &n, text.data(),
                             int32_t(text.size()), 0xFFFD, nullptr, &status);
        utf16.resize(size_t(n));
        std::u16string out(utf16.size() * 3 + 1, u'\0');
        status = U_ZERO_ERROR;
        n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                          reinterpret_cast<const UChar*>(utf16.data()), int32_t(utf16.size()),
                          U_FOLD_CASE_DEFAULT, &status);
        out.resize(size_t(n));
        return out;
    }

    UCollator* collator_ = nullptr;
};

int compareNew(const std::string& a, const std::string& b) {
    return sign(compareUtf8(nullptr, int(a.size()), a.data(), int(b.size()), b.data()));
}

// Texts of words that share beginnings, in every letter case, with accents, punctuation, digits,
// blanks, control characters, other scripts and bytes that are not UTF-8.
std::vector<std::string> mixedCorpus(size_t count) {
    const std::vector<std::string> parts = {
        "a",
        "A",
        "ab",
        "Ab",
        "b",
        "z",
        "Z",
        "zz",
        "0",
        "1",
        "9",
        "10",
        " ",
        "  ",
        "\t",
        "\r\n",
        "-",
        "_",
        ".",
        ",",
        "'",
        "\"",
        "!",
        "?",
        "(",
        ")",
        "[",
        "{",
        "@",
        "#",
        "$",
        "%",
        "&",
        "*",
        "+",
        "/",
        "\\",
        "^",
        "`",
        "|",
        "~",
        "<",
        "=",
        ">",
        ":",
        ";",
        "\x01",
        "\x1f",
        "\x7f",
        "é",
        "É",
        "e\xcc\x81",
        "=\xcc\xb8",
        "\xe2\x89\xa0",
        "<\xcc\xb8",
        "\xcc\x81",
        "\xe2\x80\x8b",
        "a\xcc\x8a",
        "\xc3\xa5",
        "ß",
        "SS",
        "ss",
        "ä",
        "Ä",
        "æ",
        "ø",
        "ﬁ",
        "Ω",
        "ω",
        "Ж",
        "ж",
        "日本",
        "ا",
        "😀",
        "\xff",
        "\xc3",
        "\xe2\x82",
        "\x80",
        "ı",
        "İ",
        "K",
        "\xe2\x84\xaa",
        "the",
        "The",
        "THE",
        "quick",
        "Quick",
        "fox",
        "Fox",
        "co-op",
        "coop",
    };
    std::mt19937 random(2024);
    std::uniform_int_distribution<size_t> part(0, parts.size() - 1);
    std::uniform_int_distribution<int> length(0, 6);
    std::vector<std::string> corpus;
    for (size_t i = 0; i < count; ++i) {
        std::string text;
        // Every third text continues an earlier one, so that long common beginnings are frequent.
        if (i % 3 == 0 && !corpus.empty()) {
            text = corpus[random() % corpus.size()];
        }
        for (int n = length(random); n > 0; --n) {
            text += parts[part(random)];
        }
        corpus.push_back(text);
    }
    return corpus;
}

TEST(Collation, TheAsciiPathGivesTheCollatorsOrderCharacterByCharacter) {
    const Reference reference;
    ASSERT_TRUE(reference.valid());
    // Every pair of ASCII characters, alone and followed by more text.
    for (int x = 0; x < 128; ++x) {
        for (int y = 0; y < 128; ++y) {
            for (const std::string& tail : {std::string(), std::string("a"), std::string("\x01z")}) {
                const std::string a = std::string(1, char(x)) + tail;
                const std::string b = std::string(1, char(y));
                ASSERT_EQ(compareNew(a, b), reference.compare(a, b)) << x << " " << y << " +" << tail.size();
            }
        }
    }
}

TEST(Collation, TheNewOrderIsTheOldOneOnALargeMixedCorpus) {
    const Reference reference;
    ASSERT_TRUE(reference.valid());
    const std::vector<std::string> corpus = mixedCorpus(1500);
    long ascii = 0;
    for (const std::string& a : corpus) {
        bool isAscii = true;
        for (unsigned char c : a) {
            isAscii = isAscii && c < 0x80;
        }
        ascii += isAscii ? 1 : 0;
        for (const std::string& b : corpus) {
            ASSERT_EQ(compareNew(a, b), reference.compare(a, b)) << "[" << a << "] [" << b << "]";
        }
    }
    // The corpus exercises both paths.
    EXPECT_GT(ascii, 200);
    EXPECT_LT(ascii, long(corpus.size()) - 200);
}

}  // namespace
}  // namespace pemlyn::test
