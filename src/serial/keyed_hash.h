// Hashes for the tables that index what a stream or a save holds: object ids, interned texts. Their
// key is drawn once per process, so whoever writes the input (a stream, or a player's name) cannot
// choose values that pile up in one place of a table and make filling it quadratic.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace serial::detail {

struct HashKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

// Random, drawn on first use and the same for the rest of the process.
const HashKey& processHashKey();

// SipHash with `C` rounds per block and `D` at the end: a keyed hash whose collisions cannot be
// found without the key. 1-3 is the cheap form for hash tables; 2-4 is the reference form.
template <int C, int D>
std::uint64_t sipHash(std::string_view text, const HashKey& key) {
    std::uint64_t v0 = key.k0 ^ 0x736f6d6570736575u;
    std::uint64_t v1 = key.k1 ^ 0x646f72616e646f6du;
    std::uint64_t v2 = key.k0 ^ 0x6c7967656e657261u;
    std::uint64_t v3 = key.k1 ^ 0x7465646279746573u;
    const auto rounds = [&](int n) {
        for (int r = 0; r < n; ++r) {
            v0 += v1;
            v1 = std::rotl(v1, 13);
            v1 ^= v0;
            v0 = std::rotl(v0, 32);
            v2 += v3;
            v3 = std::rotl(v3, 16);
            v3 ^= v2;
            v0 += v3;
            v3 = std::rotl(v3, 21);
            v3 ^= v0;
            v2 += v1;
            v1 = std::rotl(v1, 17);
            v1 ^= v2;
            v2 = std::rotl(v2, 32);
        }
    };
    const auto block = [&](std::uint64_t m) {
        v3 ^= m;
        rounds(C);
        v0 ^= m;
    };
    // Little-endian words of the text; the last one holds the leftover bytes and the length.
    const std::size_t size = text.size();
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t m = 0;
        for (std::size_t b = 0; b < 8; ++b) m |= std::uint64_t{static_cast<unsigned char>(text[i + b])} << (8 * b);
        block(m);
    }
    std::uint64_t last = std::uint64_t{size & 0xFF} << 56;
    for (std::size_t b = 0; i + b < size; ++b) last |= std::uint64_t{static_cast<unsigned char>(text[i + b])} << (8 * b);
    block(last);
    v2 ^= 0xFF;
    rounds(D);
    return v0 ^ v1 ^ v2 ^ v3;
}

// The hash of texts in this layer's tables, under the process's key.
inline std::size_t textHash(std::string_view text) {
    return static_cast<std::size_t>(sipHash<1, 3>(text, processHashKey()));
}

}  // namespace serial::detail
