// What a made-in-code asset is, read from its name: a stable seed per name and the first keyword
// of a table found in it. Sounds and pictures both pick their look this way.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace frontend {

// FNV-1a: the same name gives the same seed on every machine.
inline std::uint32_t nameSeed(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// The kind of the first keyword (in table order) the lower-cased name contains, else `otherwise`.
template <typename Kind, std::size_t N>
Kind kindByKeyword(std::string_view name, const std::pair<std::string_view, Kind> (&table)[N], Kind otherwise) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [word, kind] : table)
        if (lower.find(word) != std::string::npos) return kind;
    return otherwise;
}

}  // namespace frontend
