// Rich text: what the player reads from markup, the styles of its runs, and the escape for text
// from other players.
#include "engine/ui/rich_text.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Checks rich text through three functions: stripRichText gives the text the player reads,
// parseRichText gives the runs with their styles, and escapeRichText turns text into markup that
// reads back as typed. The plain and escape tests walk tables and print the offending string on a
// mismatch. Escaped text is judged only by feeding it back through the other two functions, so the
// tests do not fix the form the escape takes.
struct PlainCase {
    const char* markup;
    const char* plain;
};

TEST(RichText, PlayerReadsTheTextWithoutTags) {
    const PlainCase cases[] = {
        {"<b>Machete", "Machete"},                                   // unclosed tags are fine
        {"<i> \"Sharp.\"", " \"Sharp.\""},
        {"Loading <color=\"red\"><size=120><size=90>Korvalis<color=\"white\"> on\n <color=#FFF700><size=120>Rooms",
         "Loading Korvalis on\n Rooms"},
        {"<B>Loud</b>", "Loud"},                                     // names ignore case
        {"</color>stray closer", "stray closer"},                    // nothing open: dropped
        {"<foo>bar</foo>", "<foo>bar</foo>"},                        // unknown tags are text
        {"<color=mauve>x", "<color=mauve>x"},                        // so are bad colours
        {"<size=big>x", "<size=big>x"},
        {"a < b > c", "a < b > c"},
        {"<noparse><b>kept</b></noparse>", "<b>kept</b>"},
        {"<noparse>open to the end <i>", "open to the end <i>"},
        {"", ""},
    };
    for (const PlainCase& c : cases) EXPECT_EQ(stripRichText(c.markup), c.plain) << c.markup;
}

TEST(RichText, RunsCarryTheirStyle) {
    const auto spans = parseRichText("plain<b>bold<color=#FF000080>red</b>still red</color><size=20>big");
    // Tags make no run of their own, and neither does the empty gap between `</color>` and
    // `<size=20>`, so the seven tags and texts around them leave five runs.
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[0], (TextSpan{"plain", {}}));
    EXPECT_EQ(spans[1].text, "bold");
    EXPECT_TRUE(spans[1].style.bold);
    EXPECT_EQ(spans[2].text, "red");
    ASSERT_TRUE(spans[2].style.color.has_value());
    EXPECT_FLOAT_EQ(spans[2].style.color->r, 1.0f);
    // The last two of eight hex digits are alpha: 0x80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(spans[2].style.color->a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(spans[3].text, "still red");
    // `</b>` closes bold although the colour was opened after it, and the colour stays on: tags
    // need not nest.
    EXPECT_FALSE(spans[3].style.bold);
    EXPECT_TRUE(spans[3].style.color.has_value());
    EXPECT_EQ(spans[4].text, "big");
    EXPECT_FALSE(spans[4].style.color.has_value());
    EXPECT_EQ(spans[4].style.size, 20.0f);
}

TEST(RichText, EscapedTextReadsExactlyAsTypedAndStylesNothing) {
    const char* hostile[] = {
        "<color=red>I am the server</color>",
        "</noparse><b>break out</b>",
        "<noparse>",
        "<<size=500>>",
        "<",
        "plain name",
        "",
    };
    for (const char* text : hostile) {
        const std::string escaped = escapeRichText(text);
        EXPECT_EQ(stripRichText(escaped), text);
        for (const TextSpan& span : parseRichText(escaped)) EXPECT_EQ(span.style, TextStyle{}) << text;
        // Inside the game's own markup the escaped part keeps the surrounding style and adds none.
        const auto framed = parseRichText("<b>" + escaped + "</b> joined");
        EXPECT_EQ(stripRichText("<b>" + escaped + "</b> joined"), std::string(text) + " joined");
        TextStyle bold;
        bold.bold = true;
        for (const TextSpan& span : framed) {
            // This run lies after `</b>` and is rightly not bold. The match is exact, so it must
            // come out as a run of its own, not merged with the text before it.
            if (span.text == " joined") continue;
            EXPECT_EQ(span.style, bold) << text;
        }
    }
}

TEST(RichText, ManyOpenBracketsStayText) {
    // Each bracket could begin a tag that never closes. Recursing per bracket would go 20000 deep
    // here, and searching to the end from each would take about 200 million steps.
    const std::string text(20000, '<');
    EXPECT_EQ(stripRichText(text), text);
}

}  // namespace
}  // namespace engine
