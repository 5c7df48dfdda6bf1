// Layers and LayerMask: see layers.h.
#include "engine/layers.h"

#include <utility>

namespace engine {

namespace {
// Keeps the table of layer names and converts between names, numbers and masks; setName refuses
// duplicates, so a lookup can stop at its first match.
const std::string kNoName;
}

Layers::Layers() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

bool Layers::isBuiltIn(int layer) { return layer == 0 || layer == 1 || layer == 2 || layer == 4 || layer == 5; }

int Layers::nameToLayer(std::string_view name) const {
    // Unnamed layers hold empty strings, so an empty name would otherwise match one of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

const std::string& Layers::layerToName(int layer) const {
    // The result is a reference, so the empty name needs storage that outlives the call.
    if (layer < 0 || layer >= kCount) return kNoName;
    return names_[static_cast<std::size_t>(layer)];
}

LayerMask Layers::mask(std::initializer_list<std::string_view> names) const {
    LayerMask result;
    // An unknown name gives -1, which becomes an empty mask; "Default" and "UI" give 1 | 32 = 33.
    for (std::string_view name : names) result = result | LayerMask::of(nameToLayer(name));
    return result;
}

bool Layers::setName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount || isBuiltIn(layer) || name.empty()) return false;
    const int existing = nameToLayer(name);
    if (existing >= 0 && existing != layer) return false;
    names_[static_cast<std::size_t>(layer)] = std::move(name);
    return true;
}

}  // namespace engine
