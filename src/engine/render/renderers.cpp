// Cameras and renderers: see renderers.h.
#include "engine/render/renderers.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

// Picks and orders cameras, turns their fields into pixel rectangles and matrices, and gives
// renderers their materials and world boxes. Camera lists are gathered from the current device's
// world on each call, not cached. The visibility test runs from draws() through sees() to
// viewDistance(). In a renderer, materials_ and own_ run in parallel, one flag per slot, so code
// that resizes or replaces one must update the other.
Camera* Camera::main() {
    for (Camera* camera : Device::current().world().findObjectsOfType<Camera>())
        if (camera->enabled() && camera->gameObject().tag() == "MainCamera") return camera;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* camera : Device::current().world().findObjectsOfType<Camera>())
        if (camera->enabled()) out.push_back(camera);
    return out;
}

std::vector<Camera*> Camera::drawOrder() {
    std::vector<Camera*> cameras = allCameras();
    // The sort has to be stable: cameras of equal depth keep the order allCameras() gave them.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

PixelRect Camera::pixelRect(int targetWidth, int targetHeight) const {
    // A field that is not a finite number counts as 0.
    const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    const auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    const float x = finite(rect.x), y = finite(rect.y);
    const float x0 = clamp01(x), y0 = clamp01(y);
    // Each edge is clamped on its own, so a rectangle hanging over the side is cut, not shifted: x
    // -0.25 with width 0.5 covers 0 to 0.25.
    const float x1 = clamp01(x + finite(rect.width)), y1 = clamp01(y + finite(rect.height));
    const int w = std::max(0, targetWidth), h = std::max(0, targetHeight);
    const auto px = [](float f, int size) { return static_cast<int>(std::lround(f * static_cast<float>(size))); };
    PixelRect out;
    out.x = px(x0, w);
    out.y = px(y0, h);
    // Subtracting rounded edges lets neighbouring viewports meet without a gap or overlap. On a
    // target 101 pixels wide, the left half spans 0 to 51 and the right half 51 to 101. A negative
    // width ends as 0.
    out.width = std::max(0, px(x1, w) - out.x);
    out.height = std::max(0, px(y1, h) - out.y);
    return out;
}

glm::mat4 Camera::viewMatrix() const {
    // The inverse of the camera's placement without scale, then the engine's forward (+z) turned
    // into OpenGL's (-z).
    const Transform& t = transform();
    const glm::mat4 place = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The z flip comes after the inverse, so a point 5 m ahead of the camera lands at z = -5.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(place);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    if (!std::isfinite(aspect) || aspect <= 0.0f) aspect = 1.0f;
    const float nearPlane = std::max(1e-4f, nearClipPlane);
    // Keeps the far plane beyond the near one, since equal planes would divide by zero in the
    // projection.
    const float farPlane = std::max(nearPlane * 1.001f, farClipPlane);
    if (orthographic) {
        const float h = std::max(1e-4f, orthographicSize);
        return glm::ortho(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    const float fov = std::clamp(fieldOfView, 0.1f, 179.0f);
    return glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane);
}

float Camera::viewDistance(int layer) const {
    // Guards the index into the 32 distances; a layer outside 0 to 31 is seen 0 m far.
    if (layer < 0 || layer > 31) return 0.0f;
    const float cull = layerCullDistances[static_cast<std::size_t>(layer)];
    return cull > 0.0f ? cull : farClipPlane;
}

bool Camera::sees(int layer, glm::vec3 worldPosition) const {
    if (!cullingMask.contains(layer)) return false;
    // A distance test around the camera, not a frustum test: points behind it pass as well.
    return glm::distance(transform().position(), worldPosition) <= viewDistance(layer);
}

bool Camera::draws(const Renderer& renderer) const {
    if (!renderer.isActiveAndEnabled()) return false;
    const GameObject& object = renderer.gameObject();
    // Only the object's origin is tested, so a large mesh is dropped once its origin is out of
    // range, even if parts of it are nearer.
    return sees(object.layer(), object.transform().position());
}

Renderer::Renderer(const Renderer& other)
    : Component(other), bones(other.bones), castShadows(other.castShadows), mesh_(other.mesh_), materials_(other.materials_),
      own_(other.materials_.size(), false) {}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    // The new materials count as shared, so the next materials() call copies them.
    own_.assign(materials_.size(), false);
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        own_.push_back(false);
    } else {
        materials_.front() = std::move(material);
        own_.front() = false;
    }
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        // Slots already owned are skipped, so repeated calls return the same copies and keep
        // changes made to them. Null slots stay null.
        if (own_[i] || !materials_[i]) continue;
        auto copy = std::make_shared<Material>(*materials_[i]);
        copy->setName(materials_[i]->name() + " (Instance)");
        materials_[i] = std::move(copy);
        own_[i] = true;
    }
    return materials_;
}

glm::mat4 Renderer::partToWorld(const MeshPart& part) const {
    // A negative index, one past the list or a null bone falls back to this object's transform.
    const GameObject* bone = part.bone >= 0 && static_cast<std::size_t>(part.bone) < bones.size()
                                 ? bones[static_cast<std::size_t>(part.bone)].get()
                                 : nullptr;
    const Transform& base = bone ? bone->transform() : transform();
    return base.localToWorldMatrix() * glm::translate(glm::mat4(1.0f), part.position) * glm::mat4_cast(part.rotation);
}

Bounds Renderer::worldBounds() const {
    const glm::vec3 origin = transform().position();
    if (!mesh_ || mesh_->parts().empty()) return Bounds{origin, glm::vec3(0.0f)};
    Bounds out;
    bool first = true;
    for (const MeshPart& part : mesh_->parts()) {
        // Parts may follow different bones, so each is placed separately; the mesh's own merged
        // bounds would miss the pose.
        const Bounds placed = transformBounds(part.shape.bounds(), partToWorld(part));
        if (first) out = placed;
        else out.encapsulate(placed);
        first = false;
    }
    return out;
}

std::shared_ptr<Material> Renderer::material() {
    // This copies the materials of every slot, not just the first; sharedMaterial() reads without
    // copying.
    const auto& own = materials();
    return own.empty() ? nullptr : own.front();
}

}  // namespace engine
