// Rich text: the markup texts carry (bold, italic, underline, colour, size), its parser, and the
// escape that shows text from other players exactly as typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/color.h"

namespace engine {

// Markup, as the game writes it in labels:
//   <b>bold</b>  <i>italic</i>  <u>underlined</u>
//   <color=red> <color="red"> <color=#FFF700> <color=#FFF700CC> <color=#F70> ... </color>
//     named colours: black, blue, green, orange, purple, red, white, yellow
//   <size=120> (pixels) ... </size>
//   <noparse>text shown as it is, tags and all</noparse>
// Tag names are case-insensitive. Opened tags need not be closed; a closing tag with nothing open
// is dropped. Anything else that looks like a tag (an unknown name, a bad colour) is shown as text.
struct TextStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<Color> color;  // none: the text component's own colour
    std::optional<float> size;   // none: the text component's own size

    bool operator==(const TextStyle&) const = default;
};

// A run of text in one style. Runs follow each other in reading order and adjacent runs differ.
struct TextSpan {
    std::string text;
    TextStyle style;

    bool operator==(const TextSpan&) const = default;
};

std::vector<TextSpan> parseRichText(std::string_view markup);

// What the player reads: the markup's text without its tags.
std::string stripRichText(std::string_view markup);

// Makes text from outside (another player's name or chat line) safe to put into markup: the result
// reads as exactly `text`, with every '<' shown as itself and never opening a tag.
std::string escapeRichText(std::string_view text);

}  // namespace engine
