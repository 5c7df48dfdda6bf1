// UTF-8, the one text encoding of the game: save files, the wire, typed text and names all go
// through these helpers, so every layer agrees on what a well-formed character is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// The sequence starting at byte `at` of a text: its code point and its length in bytes. Well-formed
// means no overlong form, no surrogate and nothing past U+10FFFF. An ill-formed sequence is its
// maximal ill-formed subpart (at least one byte, never the start of the next character), so each
// one takes exactly one replacement character, as standard decoders do.
struct Sequence {
    char32_t codePoint = 0;  // 0 for an ill-formed sequence
    std::size_t length = 0;
    bool wellFormed = false;
};
Sequence decode(std::string_view text, std::size_t at);

// True when the whole text is well-formed UTF-8.
bool isValid(std::string_view text);

// The text with each ill-formed sequence replaced by U+FFFD; well-formed text comes back unchanged.
std::string toValid(std::string_view text);

// The longest prefix of at most `maxBytes` bytes that does not split a character.
std::string_view cut(std::string_view text, std::size_t maxBytes);

// C0 controls, DEL and C1 controls: characters that can forge lines or move a terminal's cursor.
inline bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace engine::utf8
