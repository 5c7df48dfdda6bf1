// Pictures made in code. See ui_sprites.h.
#include "frontend/ui_sprites.h"

#include "frontend/asset_names.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <utility>

namespace frontend {

namespace {

// Computes sprite pictures pixel by pixel from formulas, without image data. generateSprite turns
// a name into a kind and a seed, calls that kind's pixel function for each pixel and packs the
// colour it returns. Discs, boxes and the like are signed distances, negative within the shape,
// which inside and band turn into soft-edged coverage for mix to lay one colour over another.
// Nothing is kept between calls.
struct Rgba {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// Red goes to the lowest byte, the order SpritePixels promises. Clamping comes first because a
// channel above 1 would round past 255 and spill into its neighbour; 0.55 becomes lround(140.25) =
// 140.
std::uint32_t pack(Rgba c) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

Rgba mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Each channel is v less a clipped wave of h. At h = 0 the three x values are 5, 3 and 1 and the
// clamped terms 0, 1 and 1, so red keeps v and the others drop to v * (1 - s).
Rgba hue(float h, float s, float v) {
    const float k[3] = {5.0f, 3.0f, 1.0f};
    float c[3];
    for (int i = 0; i < 3; ++i) {
        const float x = std::fmod(k[i] + h * 6.0f, 6.0f);
        c[i] = v - v * s * std::clamp(std::min(x, 4.0f - x), 0.0f, 1.0f);
    }
    return {c[0], c[1], c[2], 1.0f};
}

// Smooth value noise on a lattice, for the island's coast and hills.
float valueNoise(float x, float y, std::uint32_t seed) {
    auto lattice = [seed](int i, int j) {
        std::uint32_t h = seed ^ (static_cast<std::uint32_t>(i) * 374761393u) ^ (static_cast<std::uint32_t>(j) * 668265263u);
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>(h & 0xffff) / 65535.0f;
    };
    // floor, not a plain cast, keeps fx and fy within 0..1 below zero too: -0.25 gives cell -1 and
    // fraction 0.75.
    const int i = static_cast<int>(std::floor(x));
    const int j = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(i);
    const float fy = y - static_cast<float>(j);
    // This curve is flat at 0 and 1, so neighbouring cells meet without a visible crease.
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    const float top = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * sx;
    const float bottom = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Coverage of a band of `width` around distance `d` (soft edges of one pixel).
float band(float d, float width, float pixel) { return std::clamp((width * 0.5f - std::fabs(d)) / pixel + 0.5f, 0.0f, 1.0f); }
// A distance of 0 gives 0.5, half a pixel within gives 1 and half a pixel outside gives 0.
float inside(float d, float pixel) { return std::clamp(-d / pixel + 0.5f, 0.0f, 1.0f); }

Rgba mapPixel(float u, float v, std::uint32_t seed) {
    const float dx = u - 0.5f, dy = v - 0.5f;
    float height = 0.0f, amp = 0.5f, freq = 4.0f;
    // The four octaves weigh 0.5, 0.25, 0.125 and 0.0625, so the sum is at most 0.9375.
    for (int octave = 0; octave < 4; ++octave, amp *= 0.5f, freq *= 2.0f) height += amp * valueNoise(u * freq, v * freq, seed + static_cast<std::uint32_t>(octave));
    // A corner lies 0.707 from the middle and loses 1.13, more than the noise can add, so the
    // corners are always sea.
    height -= std::sqrt(dx * dx + dy * dy) * 1.6f;
    const Rgba deep{0.05f, 0.18f, 0.38f, 1.0f}, shallow{0.15f, 0.45f, 0.62f, 1.0f}, sand{0.86f, 0.8f, 0.56f, 1.0f},
        grass{0.25f, 0.52f, 0.22f, 1.0f}, rock{0.45f, 0.42f, 0.38f, 1.0f};
    if (height < 0.0f) return mix(deep, shallow, (height + 0.3f) / 0.3f);
    if (height < 0.04f) return sand;
    // Grass holds up to 0.1 and bare rock starts at 0.4; a height of 0.25 is an even mix.
    return mix(grass, rock, (height - 0.1f) / 0.3f);
}

Rgba compassPixel(float x, float y, float pixel) {
    const float r = std::sqrt(x * x + y * y);
    Rgba c{};
    c = mix(c, Rgba{0.1f, 0.1f, 0.1f, 0.55f}, inside(r - 0.95f, pixel));
    c = mix(c, Rgba{0.95f, 0.95f, 0.95f, 1.0f}, band(r - 0.9f, 0.06f, pixel));
    // The needle: a thin diamond, red to the north (up), white to the south.
    const float needle = std::fabs(x) / 0.12f + std::fabs(y) / 0.8f - 1.0f;
    if (needle < 0.0f) c = y < 0.0f ? Rgba{0.9f, 0.15f, 0.1f, 1.0f} : Rgba{0.95f, 0.95f, 0.95f, 1.0f};
    return c;
}

Rgba crosshairPixel(float x, float y, float pixel) {
    // Each arm is a strip 0.08 wide, cut off beyond 0.9 and left open within 0.25 of the centre so
    // that the dot stands alone.
    const float arm = std::max(band(x, 0.08f, pixel) * inside(std::fabs(y) - 0.9f, pixel) * (1.0f - inside(std::fabs(y) - 0.25f, pixel)),
                               band(y, 0.08f, pixel) * inside(std::fabs(x) - 0.9f, pixel) * (1.0f - inside(std::fabs(x) - 0.25f, pixel)));
    const float dot = inside(std::sqrt(x * x + y * y) - 0.06f, pixel);
    return {1.0f, 1.0f, 1.0f, std::max(arm, dot)};
}

Rgba pointerPixel(float x, float y, float pixel) {
    // A triangle pointing up, the way the map's player marker faces.
    const float edge = std::max({-y - 0.8f, y * 0.5f + std::fabs(x) * 1.2f - 0.6f, y - 0.7f});
    return mix(Rgba{}, Rgba{0.95f, 0.85f, 0.1f, 1.0f}, inside(edge, pixel));
}

Rgba bloodPixel(float x, float y, float pixel, std::uint32_t seed) {
    const float angle = std::atan2(y, x);
    // The noise moves the radius between 0.55 and 0.8, so the blot never reaches the picture's
    // border.
    const float wobble = 0.55f + 0.25f * valueNoise(angle * 2.0f + 10.0f, 0.5f, seed);
    return mix(Rgba{}, Rgba{0.55f, 0.02f, 0.02f, 0.9f}, inside(std::sqrt(x * x + y * y) - wobble, pixel));
}

Rgba panelPixel(float x, float y, float pixel) {
    const float box = std::max(std::fabs(x), std::fabs(y)) - 0.94f;
    Rgba c = mix(Rgba{}, Rgba{0.55f, 0.55f, 0.55f, 1.0f}, inside(box, pixel));
    // Adding 0.06 to the distance shrinks the box from 0.94 to 0.88, which leaves the darker grey
    // showing as a rim.
    return mix(c, Rgba{0.9f, 0.9f, 0.9f, 1.0f}, inside(box + 0.06f, pixel));
}

Rgba iconPixel(float x, float y, float pixel, std::uint32_t seed) {
    const Rgba base = hue(static_cast<float>(seed % 360) / 360.0f, 0.55f, 0.8f);
    // A rounded square with a darker rim, and one of four marks in its middle.
    const float box = std::max(std::fabs(x), std::fabs(y)) - 0.85f;
    Rgba c = mix(Rgba{}, mix(base, Rgba{0.0f, 0.0f, 0.0f, 1.0f}, 0.4f), inside(box, pixel));
    c = mix(c, base, inside(box + 0.1f, pixel));
    float mark = 0.0f;
    // The mark comes from higher bits than the low ones alone: seed 1000 gives hue 280 / 360, and
    // 1000 >> 9 is 1, the diamond.
    switch ((seed >> 9) % 4) {
        case 0: mark = std::sqrt(x * x + y * y) - 0.4f; break;
        case 1: mark = std::fabs(x) + std::fabs(y) - 0.5f; break;
        case 2: mark = std::max(std::fabs(x) - 0.45f, std::fabs(y) - 0.2f); break;
        default: mark = std::max(std::fabs(x) - 0.2f, std::fabs(y) - 0.45f); break;
    }
    return mix(c, Rgba{1.0f, 1.0f, 1.0f, 0.9f}, inside(mark, pixel));
}

}  // namespace

SpriteKind spriteKindOf(const std::string& name) {
    // The first keyword found decides, so where one contains another the longer stands first:
    // "hitmarker" before "marker" keeps it a crosshair. Keywords are lower case because the name
    // is lower-cased for the search.
    static constexpr std::pair<std::string_view, SpriteKind> kKeywords[] = {
        {"icon", SpriteKind::Icon},       {"compass", SpriteKind::Compass}, {"crosshair", SpriteKind::Crosshair},
        {"hitmarker", SpriteKind::Crosshair}, {"pointer", SpriteKind::Pointer},
        {"arrow", SpriteKind::Pointer},   {"marker", SpriteKind::Pointer},      {"map", SpriteKind::Map},
        {"blood", SpriteKind::Blood},     {"panel", SpriteKind::Panel},         {"slot", SpriteKind::Panel},
        {"frame", SpriteKind::Panel},     {"box", SpriteKind::Panel},           {"bar", SpriteKind::Panel},
        {"button", SpriteKind::Panel},    {"background", SpriteKind::Panel},
    };
    return kindByKeyword(name, kKeywords, SpriteKind::Icon);
}

SpritePixels generateSprite(const std::string& name, int size) {
    size = std::clamp(size, 16, 512);
    SpritePixels out{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * static_cast<std::size_t>(size))};
    const std::uint32_t seed = nameSeed(name);
    const SpriteKind kind = spriteKindOf(name);
    // The width of one pixel in the -1..1 space, the unit of every soft edge: 0.125 at size 16.
    const float pixel = 2.0f / static_cast<float>(size);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            // The added half samples pixel centres and keeps the grid symmetric: at size 16 the
            // first column has x = -0.9375 and the last 0.9375.
            const float u = (static_cast<float>(col) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(row) + 0.5f) / static_cast<float>(size);
            const float x = u * 2.0f - 1.0f;  // -1..1, y down like the rows
            const float y = v * 2.0f - 1.0f;
            Rgba c;
            switch (kind) {
                case SpriteKind::Map: c = mapPixel(u, v, seed); break;
                case SpriteKind::Compass: c = compassPixel(x, y, pixel); break;
                case SpriteKind::Crosshair: c = crosshairPixel(x, y, pixel); break;
                case SpriteKind::Pointer: c = pointerPixel(x, y, pixel); break;
                case SpriteKind::Blood: c = bloodPixel(x, y, pixel, seed); break;
                case SpriteKind::Panel: c = panelPixel(x, y, pixel); break;
                case SpriteKind::Icon: c = iconPixel(x, y, pixel, seed); break;
            }
            out.rgba[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(col)] = pack(c);
        }
    }
    return out;
}

}  // namespace frontend
