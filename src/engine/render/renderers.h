// Cameras, lights and renderers: what the scene is seen through, lit by and drawn as. State only:
// the front end draws it when there is one.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/layers.h"
#include "engine/render/color.h"

namespace engine {

class Material;
class Renderer;

// A camera sees the layers in cullingMask out to farClipPlane; a layer with a cull distance above 0
// in layerCullDistances is seen only that far (0 means the far plane).
class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    std::array<float, 32> layerCullDistances{};
    LayerMask cullingMask = LayerMask::everything();
    float depth = 0.0f;  // cameras draw in increasing depth

    // The first enabled camera on an active object tagged "MainCamera", in creation order.
    static Camera* main();
    // Enabled cameras on active objects, in creation order.
    static std::vector<Camera*> allCameras();

    // How far this camera sees objects on `layer`.
    float viewDistance(int layer) const;
    // Whether the camera draws something on `layer` at `worldPosition`.
    bool sees(int layer, glm::vec3 worldPosition) const;
    // Whether the camera draws the renderer: enabled, on an active object, and seen.
    bool draws(const Renderer& renderer) const;
};

class Light final : public Component {
public:
    enum class Type { Directional, Point, Spot };
    Type type = Type::Point;
    float intensity = 1.0f;
    float range = 10.0f;
    Color color = colors::white;
};

// Draws its object with a list of materials. The shared materials may be used by many renderers;
// materials() gives this renderer its own copies the first time it is asked, so changing them
// changes this renderer only. A copy of the renderer (a prefab instance) shares the original's
// materials until it asks for its own.
class Renderer final : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& other);

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    void setSharedMaterial(std::shared_ptr<Material> material);

    // This renderer's own materials (copies named "<name> (Instance)"), made on first use.
    const std::vector<std::shared_ptr<Material>>& materials();
    // The first of them, or null when the renderer has none.
    std::shared_ptr<Material> material();

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> own_;  // per slot: the material is this renderer's own copy
};

}  // namespace engine
