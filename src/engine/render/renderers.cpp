// Cameras and renderers: see renderers.h.
#include "engine/render/renderers.h"

#include <glm/geometric.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/render/material.h"
#include "engine/world.h"

namespace engine {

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

float Camera::viewDistance(int layer) const {
    if (layer < 0 || layer > 31) return 0.0f;
    const float cull = layerCullDistances[static_cast<std::size_t>(layer)];
    return cull > 0.0f ? cull : farClipPlane;
}

bool Camera::sees(int layer, glm::vec3 worldPosition) const {
    if (!cullingMask.contains(layer)) return false;
    return glm::distance(transform().position(), worldPosition) <= viewDistance(layer);
}

bool Camera::draws(const Renderer& renderer) const {
    if (!renderer.isActiveAndEnabled()) return false;
    const GameObject& object = renderer.gameObject();
    return sees(object.layer(), object.transform().position());
}

Renderer::Renderer(const Renderer& other)
    : Component(other), materials_(other.materials_), own_(other.materials_.size(), false) {}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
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
        if (own_[i] || !materials_[i]) continue;
        auto copy = std::make_shared<Material>(*materials_[i]);
        copy->setName(materials_[i]->name() + " (Instance)");
        materials_[i] = std::move(copy);
        own_[i] = true;
    }
    return materials_;
}

std::shared_ptr<Material> Renderer::material() {
    const auto& own = materials();
    return own.empty() ? nullptr : own.front();
}

}  // namespace engine
