// Noise for the island's shapes: integer hashing and value noise, the same on every device (integer
// arithmetic, and float operations whose results the language fixes).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace content::noise {

inline std::uint32_t mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// A value in [0, 1) for each integer lattice point.
inline float lattice(std::int32_t x, std::int32_t z, std::uint32_t seed) {
    const std::uint32_t h = mix(static_cast<std::uint32_t>(x) * 0x8da6b343u ^ mix(static_cast<std::uint32_t>(z) * 0xd8163841u ^ seed));
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

inline float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

inline float smooth01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

inline float valueNoise(float x, float z, std::uint32_t seed) {
    const float fx = std::floor(x), fz = std::floor(z);
    const auto ix = static_cast<std::int32_t>(fx), iz = static_cast<std::int32_t>(fz);
    const float u = fade(x - fx), v = fade(z - fz);
    const float a = lattice(ix, iz, seed), b = lattice(ix + 1, iz, seed);
    const float c = lattice(ix, iz + 1, seed), d = lattice(ix + 1, iz + 1, seed);
    const float top = a + (b - a) * u, bottom = c + (d - c) * u;
    return top + (bottom - top) * v;
}

// Fractal noise in [0, 1): octaves of value noise, each twice as fine and half as strong.
inline float fbm(float x, float z, std::uint32_t seed, int octaves) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * valueNoise(x, z, seed + static_cast<std::uint32_t>(o) * 0x9e3779b9u);
        total += amplitude;
        x *= 2.0f;
        z *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum / total;
}

}  // namespace content::noise
