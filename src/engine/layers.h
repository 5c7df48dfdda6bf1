// Layers: the device's table of 32 layer names, and LayerMask, a set of layers as bits.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A set of layers: bit n stands for layer n (0..31). Layer 31 is the sign bit of `value`.
struct LayerMask {
    std::int32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(std::int32_t bits) : value(bits) {}

    static constexpr LayerMask of(int layer) {
        return layer < 0 || layer > 31 ? LayerMask() : LayerMask(static_cast<std::int32_t>(1u << layer));
    }
    static constexpr LayerMask everything() { return LayerMask(-1); }

    constexpr bool contains(int layer) const {
        return layer >= 0 && layer <= 31 && ((static_cast<std::uint32_t>(value) >> layer) & 1u) != 0;
    }

    constexpr LayerMask operator|(LayerMask other) const { return LayerMask(value | other.value); }
    constexpr LayerMask operator&(LayerMask other) const { return LayerMask(value & other.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr bool operator==(const LayerMask&) const = default;
};

// Layer names of one device. The built-in layers are "Default" (0), "TransparentFX" (1),
// "Ignore Raycast" (2), "Water" (4) and "UI" (5); they cannot be renamed. Every other layer starts
// unnamed and is named by the game's content when the device starts.
class Layers {
public:
    static constexpr int kCount = 32;

    Layers();

    // The layer with this name, or -1 when no layer has it.
    int nameToLayer(std::string_view name) const;
    // The layer's name; empty for an unnamed layer or a number outside 0..31.
    const std::string& layerToName(int layer) const;
    // The layers named, as a mask. Names that name no layer add nothing.
    LayerMask mask(std::initializer_list<std::string_view> names) const;

    // Names a layer. Fails for a number outside 0..31, a built-in layer, an empty name and a name
    // another layer already has (so nameToLayer stays unambiguous). Renaming a layer to its own name
    // succeeds.
    bool setName(int layer, std::string name);

    static bool isBuiltIn(int layer);

private:
    std::array<std::string, kCount> names_;
};

}  // namespace engine
