// UTF-8 checks and repair: see utf8.h.
#include "serial/utf8.h"

#include <cstddef>
#include <cstdint>

namespace serial {

namespace {

// The length of the sequence starting at `text[i]`, and whether it is complete and well-formed. An
// ill-formed one ends where its first byte out of the allowed ranges stands (at least one byte), so
// that each maximal ill-formed subpart takes one replacement.
std::size_t sequenceAt(std::string_view text, std::size_t i, bool& wellFormed) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    wellFormed = true;
    if (lead < 0x80) return 1;
    int continuations = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        wellFormed = false;
        return 1;
    }
    std::size_t n = 1;
    for (int k = 0; k < continuations; ++k, ++n) {
        if (i + n >= text.size()) {
            wellFormed = false;
            return n;
        }
        const auto b = static_cast<std::uint8_t>(text[i + n]);
        if (b < low || b > high) {
            wellFormed = false;
            return n;
        }
        low = 0x80;
        high = 0xBF;
    }
    return n;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<std::uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        bool wellFormed = false;
        i += sequenceAt(text, i, wellFormed);
        if (!wellFormed) return false;
    }
    return true;
}

std::string toValidUtf8(std::string_view text) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool wellFormed = false;
        const std::size_t n = sequenceAt(text, i, wellFormed);
        if (wellFormed) out.append(text.substr(i, n));
        else out.append(replacement);
        i += n;
    }
    return out;
}

}  // namespace serial
