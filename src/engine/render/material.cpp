// Material: property storage. See material.h.
#include "engine/render/material.h"

namespace engine {

// Looks properties up in three separate maps, so one name can hold a float and a vector at once.
// Reads go through find, not operator[], so asking for an unset name adds no entry and hasProperty
// stays false. Here an unset "_Color" gives white, while getColor("_Color") gives a zero vector.
Color Material::color() const {
    const auto it = vectors_.find("_Color");
    return it == vectors_.end() ? colors::white : it->second;
}

float Material::getFloat(const std::string& property) const {
    const auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

glm::vec4 Material::getVector(const std::string& property) const {
    const auto it = vectors_.find(property);
    return it == vectors_.end() ? glm::vec4(0.0f) : it->second;
}

std::shared_ptr<const Texture> Material::getTexture(const std::string& property) const {
    const auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second.texture;
}

glm::vec2 Material::getTextureOffset(const std::string& property) const {
    const auto it = textures_.find(property);
    return it == textures_.end() ? glm::vec2(0.0f) : it->second.offset;
}

glm::vec2 Material::getTextureScale(const std::string& property) const {
    const auto it = textures_.find(property);
    return it == textures_.end() ? glm::vec2(1.0f) : it->second.scale;
}

// Setting only an offset or scale creates the slot, so this can be true while getTexture gives
// null.
bool Material::hasProperty(const std::string& property) const {
    return floats_.contains(property) || vectors_.contains(property) || textures_.contains(property);
}

}  // namespace engine
