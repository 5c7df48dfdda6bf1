// Textures, render targets and materials: named property sets the front end draws with.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/color.h"

namespace engine {

// An image by name, with its size in pixels. Pictures made in code carry their pixels: RGBA, 8 bits
// each, rows from the bottom, width * height * 4 bytes (the front end draws a texture whose pixels
// do not match its size as plain white).
struct Texture {
    virtual ~Texture() = default;  // render targets are textures too

    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

enum class RenderTextureFormat { Default, DefaultHDR, Depth };

// A texture the renderer draws into (camera images and the image effects' temporary targets).
struct RenderTexture final : Texture {
    int depthBits = 0;
    RenderTextureFormat format = RenderTextureFormat::Default;
};

// A material: a shader name and properties by name — floats, vectors (colours are vectors) and
// textures with their offset and scale. Reading a property that was never set gives 0, a zero
// vector or no texture. A copy is a separate material with the same properties (renderers make one
// when code asks for their own material).
class Material {
public:
    explicit Material(std::string name, std::string shader = {}) : name_(std::move(name)), shader_(std::move(shader)) {}

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& shader() const { return shader_; }

    // The main colour, property "_Color" (white until set).
    Color color() const;
    void setColor(Color color) { setVector("_Color", color); }

    void setFloat(const std::string& property, float value) { floats_[property] = value; }
    float getFloat(const std::string& property) const;
    void setVector(const std::string& property, glm::vec4 value) { vectors_[property] = value; }
    glm::vec4 getVector(const std::string& property) const;
    void setColor(const std::string& property, Color color) { setVector(property, color); }
    Color getColor(const std::string& property) const { return getVector(property); }

    void setTexture(const std::string& property, std::shared_ptr<const Texture> texture) { textures_[property].texture = std::move(texture); }
    std::shared_ptr<const Texture> getTexture(const std::string& property) const;
    void setTextureOffset(const std::string& property, glm::vec2 offset) { textures_[property].offset = offset; }
    glm::vec2 getTextureOffset(const std::string& property) const;
    void setTextureScale(const std::string& property, glm::vec2 scale) { textures_[property].scale = scale; }
    glm::vec2 getTextureScale(const std::string& property) const;

    bool hasProperty(const std::string& property) const;

private:
    struct TextureSlot {
        std::shared_ptr<const Texture> texture;
        glm::vec2 offset{0.0f};
        glm::vec2 scale{1.0f};
    };

    std::string name_;
    std::string shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, glm::vec4> vectors_;
    std::map<std::string, TextureSlot> textures_;
};

}  // namespace engine
