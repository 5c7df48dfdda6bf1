// Cameras, lights and renderers: what the scene is seen through, lit by and drawn as. State only:
// the front end draws it when there is one.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/layers.h"
#include "engine/physics/geometry.h"
#include "engine/render/color.h"
#include "engine/render/material.h"

namespace engine {

class Material;
class Renderer;
class RenderMesh;
struct MeshPart;

// What a camera does to its viewport before drawing: the sky (the scene's sky material, else the
// background colour), the background colour, only the depth (so it draws over the cameras before
// it), or nothing at all.
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Part of a camera's target in fractions of its size, from the bottom-left corner.
struct ViewportRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

// A viewport in pixels, from the bottom-left corner.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A camera sees the layers in cullingMask out to farClipPlane; a layer with a cull distance above 0
// in layerCullDistances is seen only that far (0 means the far plane).
//
// It looks along its transform's forward (+z), y up. It draws into targetTexture, or the screen
// without one, into the part of it that rect names. Cameras draw in increasing depth, each over
// what the earlier ones left, as their clear flags say.
class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    std::array<float, 32> layerCullDistances{};
    LayerMask cullingMask = LayerMask::everything();
    float depth = 0.0f;  // cameras draw in increasing depth
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    ViewportRect rect;
    std::shared_ptr<RenderTexture> targetTexture;  // none: the screen
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in metres, when orthographic

    // The first enabled camera on an active object tagged "MainCamera", in creation order.
    static Camera* main();
    // Enabled cameras on active objects, in creation order.
    static std::vector<Camera*> allCameras();
    // The same in the order they draw: increasing depth, equal depths in creation order.
    static std::vector<Camera*> drawOrder();

    // rect in pixels of a target of the given size, kept inside it.
    PixelRect pixelRect(int targetWidth, int targetHeight) const;
    // World to view space in OpenGL's convention (the camera looks along -z, y up, x right).
    glm::mat4 viewMatrix() const;
    // View to clip space (OpenGL's -1..1 depth) for a viewport of `aspect` width / height.
    glm::mat4 projectionMatrix(float aspect) const;

    // How far this camera sees objects on `layer`.
    float viewDistance(int layer) const;
    // Whether the camera draws something on `layer` at `worldPosition`.
    bool sees(int layer, glm::vec3 worldPosition) const;
    // Whether the camera draws the renderer: enabled, on an active object, and seen.
    bool draws(const Renderer& renderer) const;
};

// A directional light shines along its transform's forward; a point light out to its range.
class Light final : public Component {
public:
    enum class Type { Directional, Point, Spot };
    enum class Shadows { None, Hard, Soft };
    Type type = Type::Point;
    float intensity = 1.0f;
    float range = 10.0f;
    Color color = colors::white;
    Shadows shadows = Shadows::None;  // drawn only as far as the quality settings allow
};

// Draws its object with a list of materials. The shared materials may be used by many renderers;
// materials() gives this renderer its own copies the first time it is asked, so changing them
// changes this renderer only. A copy of the renderer (a prefab instance) shares the original's
// materials until it asks for its own.
//
// The mesh says what is drawn; each of its parts takes the material in its slot. A renderer
// without a mesh draws nothing.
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

    const std::shared_ptr<const RenderMesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<const RenderMesh> mesh) { mesh_ = std::move(mesh); }

    // The skeleton the mesh's parts with a bone index follow (a prefab copy's bones are the copy's).
    std::vector<Ref<GameObject>> bones;
    bool castShadows = true;

    // Where a part of the mesh sits in the world: its bone's or this object's transform, then the
    // part's own position and rotation.
    glm::mat4 partToWorld(const MeshPart& part) const;
    // The world box around every part of the mesh (a zero box at the object without one).
    Bounds worldBounds() const;

private:
    std::shared_ptr<const RenderMesh> mesh_;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> own_;  // per slot: the material is this renderer's own copy
};

// A flat picture of `size` metres in its object's local x-y plane, centred on it, seen from both
// sides (clouds). Its colour multiplies the picture; without a picture it is a plain quad.
class SpriteRenderer final : public Component {
public:
    std::shared_ptr<const Texture> sprite;
    glm::vec2 size{1.0f, 1.0f};
    Color color = colors::white;
    int sortingOrder = 0;  // sprites draw after the solid world, lower orders first
};

}  // namespace engine
