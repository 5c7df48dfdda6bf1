// Decoding, checking, repairing and cutting UTF-8: each maximal ill-formed subsequence becomes one U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "engine/utf8.h"

namespace {

// Runs tables of byte strings through toValid, isValid, decode and cut. Each repair row also goes
// through isValid, so the two functions must agree on what is well formed. Bytes are written as
// hex escapes, which keeps the cases independent of the encoding of the source.
TEST(Utf8, IllFormedSequencesAreReplaced) {
    // The three UTF-8 bytes of U+FFFD, held as a std::string so that rows can join and repeat it
    // with +.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    // The number of replacements shows where a sequence breaks. E2 82 is a proper start of three
    // bytes, so the pair becomes one. E0 must be followed by A0 to BF, so in E0 80 AF it fails
    // alone and the two stray bytes follow: three. ED stops at 9F and F4 at 8F in the same way.
    const Case cases[] = {
        {"ASCII", "north 7", "north 7"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"highest scalar", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"empty", "", ""},
        {"stray continuation", "a\x80z", "a" + r + "z"},
        {"byte never in UTF-8", "a\xFFz", "a" + r + "z"},
        {"cut at the end", "ab\xE2\x82", "ab" + r},
        {"cut before ASCII", "\xE2\x82x", r + "x"},
        {"overlong slash", "\xC0\xAF", r + r},
        {"overlong three bytes", "\xE0\x80\xAF", r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"lead byte F5", "\xF5\x80", r + r},
        {"two leads in a row", "\xC3\xC3\xA9", r + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::utf8::toValid(c.in), c.out) << c.what;
        // Text is valid exactly when repairing it changes nothing.
        EXPECT_EQ(engine::utf8::isValid(c.in), c.in == c.out) << c.what;
        EXPECT_TRUE(engine::utf8::isValid(engine::utf8::toValid(c.in))) << c.what;
    }
}

TEST(Utf8, DecodingGivesTheCodePointAndTheSequenceLength) {
    struct Case {
        std::string text;
        char32_t codePoint;
        std::size_t length;
        bool wellFormed;
    };
    const Case cases[] = {
        {"A", U'A', 1, true},
        {"\xC3\xA9", U'\u00E9', 2, true},
        {"\xE2\x82\xAC", U'\u20AC', 3, true},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
        {"\xE2\x82x", 0, 2, false},  // the cut sequence ends before the ASCII that follows
        {"\x80", 0, 1, false},
    };
    for (const Case& c : cases) {
        // For ill-formed input the code point is 0 and the length covers just the bad bytes, so a
        // reader can step over them: E2 82 x gives 2, and x is read next.
        const engine::utf8::Sequence s = engine::utf8::decode(c.text, 0);
        EXPECT_EQ(s.codePoint, c.codePoint) << c.text;
        EXPECT_EQ(s.length, c.length) << c.text;
        EXPECT_EQ(s.wellFormed, c.wellFormed) << c.text;
    }
}

TEST(Utf8, CuttingNeverSplitsACharacter) {
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string kept;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"a\xE2\x82\xAC", 3, "a"},  // the euro sign needs three bytes after the a
        {"a\xE2\x82\xAC", 4, "a\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", 3, ""},
        {"ab", 0, ""},
    };
    // The limit counts bytes, and a character that does not fit whole is dropped: four bytes cut
    // to 3 leave an empty string.
    for (const Case& c : cases) EXPECT_EQ(engine::utf8::cut(c.text, c.maxBytes), c.kept) << c.text << " to " << c.maxBytes;
}

}  // namespace
