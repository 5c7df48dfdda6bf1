// Field readers the scene files share: numbers and whole numbers within a range and [x, z] points,
// failing with the file and the field named (engine::AssetError).
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/resources.h"

namespace content {

// `v` when it is a finite number from `lo` to `hi`; else the field fails.
inline float within(engine::AssetReader& r, std::string_view field, float v, float lo, float hi) {
    if (!std::isfinite(v) || v < lo || v > hi)
        r.fail(field, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

inline float numberIn(engine::AssetReader& r, std::string_view field, float fallback, float lo, float hi) {
    return within(r, field, r.number(field, fallback), lo, hi);
}

inline float requiredIn(engine::AssetReader& r, std::string_view field, float lo, float hi) {
    return within(r, field, r.number(field), lo, hi);
}

inline int integerIn(engine::AssetReader& r, std::string_view field, int fallback, int lo, int hi) {
    const int v = r.integer(field, fallback);
    if (v < lo || v > hi) r.fail(field, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

// An [x, z] pair of finite numbers, each at most `limit` from 0.
inline glm::vec2 scenePoint(const std::string& where, const nlohmann::json& v,
                            float limit = std::numeric_limits<float>::infinity()) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw engine::AssetError(where + ": expected [x, z]");
    const glm::vec2 p(v[0].get<float>(), v[1].get<float>());
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw engine::AssetError(where + ": not a finite point");
    if (std::fabs(p.x) > limit || std::fabs(p.y) > limit) throw engine::AssetError(where + ": out of range");
    return p;
}

}  // namespace content
