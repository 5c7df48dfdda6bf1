// Well-formed UTF-8, the only text encoding a stream's strings may hold: a standard reader refuses a
// whole stream over one ill-formed string.
#pragma once

#include <string>
#include <string_view>

namespace serial {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);

// `text` with each maximal ill-formed subsequence replaced by U+FFFD, as standard decoders do; well-
// formed text comes back unchanged.
std::string toValidUtf8(std::string_view text);

}  // namespace serial
