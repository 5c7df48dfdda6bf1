// Checking and repairing UTF-8: each maximal ill-formed subsequence becomes one U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "serial/utf8.h"

namespace {

TEST(Utf8, IllFormedSequencesAreReplaced) {
    // The UTF-8 bytes of U+FFFD; the number of times it appears in an expected text is the number
    // of subsequences replaced.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    // E2 82 is a good start of a three-byte character, so the cut pair becomes one replacement. In
    // E0 80 AF the 80 may not follow E0, so the sequence breaks after the lead byte and the three
    // bytes are replaced one by one.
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
        EXPECT_EQ(serial::toValidUtf8(c.in), c.out) << c.what;
        // Input and expected output are equal just in the rows that need no repair, so the same
        // table also gives the expected validity.
        EXPECT_EQ(serial::isValidUtf8(c.in), c.in == c.out) << c.what;
        EXPECT_TRUE(serial::isValidUtf8(serial::toValidUtf8(c.in))) << c.what;
    }
}

}  // namespace
