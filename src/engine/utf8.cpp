// UTF-8 decoding, checks and repair: see utf8.h.
#include "engine/utf8.h"

#include <cstdint>

namespace engine::utf8 {

// Turns bytes into code points and back into well-formed text. decode picks the sequence length
// from the lead byte, checks the second byte against a range narrowed for some leads, and folds
// six bits from each continuation byte. isValid and toValid advance by the length it reports, at
// least 1 even for bad bytes, so their loops end. The position given to decode must lie inside the
// text.
Sequence decode(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (lead < 0x80) return {lead, 1, true};
    int continuations = 0;
    char32_t value = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return {0, 1, false};
    }
    std::size_t n = 1;
    for (int k = 0; k < continuations; ++k, ++n) {
        if (at + n >= text.size()) return {0, n, false};
        const auto b = static_cast<std::uint8_t>(text[at + n]);
        // The refused byte is not counted, so decoding resumes on it: E2 82 41 gives an ill-formed
        // length of 2, then the letter A.
        if (b < low || b > high) return {0, n, false};
        value = (value << 6) | (b & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {value, n, true};
}

bool isValid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<std::uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const Sequence s = decode(text, i);
        if (!s.wellFormed) return false;
        i += s.length;
    }
    return true;
}

std::string toValid(std::string_view text) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Sequence s = decode(text, i);
        if (s.wellFormed) out.append(text.substr(i, s.length));
        else out.append(replacement);
        i += s.length;
    }
    return out;
}

std::string_view cut(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte left out, so a continuation byte there means a split character.
    // Cutting E2 82 AC at 2 steps back to 0.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace engine::utf8
