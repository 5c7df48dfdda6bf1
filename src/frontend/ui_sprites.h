// Pictures made in code for the sprites images name (item and effect icons, the map, the compass,
// the crosshair), so the game ships no art files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// Straight RGBA, 8 bits a channel, rows from the top.
struct SpritePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgba;  // 0xAABBGGRR, as GL reads bytes R, G, B, A in memory order

    std::uint32_t at(int x, int y) const { return rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

// Panels (frames, slots, bars, boxes) are light so the image's colour tints them.
enum class SpriteKind { Map, Compass, Crosshair, Pointer, Blood, Panel, Icon };

// What a sprite's name says it shows. The first keyword found in the lower-cased name decides.
SpriteKind spriteKindOf(const std::string& name);

// A square picture of `size` pixels (kept within 16..512) for the sprite's name; the same name
// always gives the same picture, and different icons get different colours.
SpritePixels generateSprite(const std::string& name, int size);

}  // namespace frontend
