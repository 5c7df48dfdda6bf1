// Builders for expected MS-NRBF bytes in tests (little-endian integers, length-prefixed strings) and
// a hex dump for printing got and expected when they differ.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

inline std::string i32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return bytes({static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF),
                  static_cast<int>(u >> 24)});
}

inline std::string f32(float v) { return i32(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(v))); }

// A LengthPrefixedString.
inline std::string str(std::string_view s) {
    std::string out;
    auto n = static_cast<std::uint32_t>(s.size());
    while (n >= 0x80) {
        out.push_back(static_cast<char>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<char>(n));
    out.append(s);
    return out;
}

inline std::string cat(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) out += p;
    return out;
}

// 16 bytes a line, each line led by its offset.
inline std::string hexDump(std::string_view data) {
    std::string out;
    char buf[32];
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i % 16 == 0) {
            std::snprintf(buf, sizeof buf, "%s%5zu:", i ? "\n" : "", i);
            out += buf;
        }
        std::snprintf(buf, sizeof buf, " %02X", static_cast<unsigned char>(data[i]));
        out += buf;
    }
    return out;
}

inline std::size_t firstDifference(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

}  // namespace testing_support
