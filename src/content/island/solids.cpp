// Scene objects from solids: see solids.h.
#include "content/island/solids.h"

#include <glm/trigonometric.hpp>

#include "content/layers.h"
#include "engine/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/geometry.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderers.h"
#include "engine/render/shaders.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace content {

glm::quat yawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)); }

namespace {

void makeStatic(engine::GameObject& object) {
    object.setLayer(kLayerStatic);
    object.setStatic(true);
}

engine::Shape shapeOf(const Solid& s) {
    switch (s.shape) {
        case PartShape::Box: return engine::Shape::box(s.size);
        case PartShape::Cylinder: return engine::Shape::primitive(engine::PrimitiveType::Cylinder, s.size);
        case PartShape::Sphere: return engine::Shape::primitive(engine::PrimitiveType::Sphere, s.size);
        case PartShape::Cone: return engine::Shape::primitive(engine::PrimitiveType::Cone, s.size);
    }
    // Reached only by a value outside the four shapes, which is then treated as a box.
    return engine::Shape::box(s.size);
}

// Prop parts carry no rotation of their own, so the solid gets the identity.
Solid solidOf(const PropPart& part) {
    return Solid{part.shape, part.center, part.size, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), part.surface, part.solid};
}

}  // namespace

// Creates a surface's material on first request and returns the same one afterwards, so changing
// it changes everything made with that surface. A surface the layout lacks still gets a standard
// material, with its colour left unset.
std::shared_ptr<engine::Material> SolidMaker::material(const std::string& surface) {
    auto found = materials_.find(surface);
    if (found != materials_.end()) return found->second;
    auto made = std::make_shared<engine::Material>(surface, engine::shaders::kStandard);
    if (auto s = layout_.surfaces.find(surface); s != layout_.surfaces.end()) made->setColor(s->second.colour);
    materials_.emplace(surface, made);
    return made;
}

void SolidMaker::tag(engine::GameObject& object, const std::string& surface) const {
    if (auto s = layout_.surfaces.find(surface); s != layout_.surfaces.end()) object.setTag(s->second.tag);
}

// Cylinders and cones collide as their full bounding box, corners included. A sphere takes its
// radius from size.x alone, so y and z do not affect its collider.
void SolidMaker::collide(engine::GameObject& object, const Solid& solid, glm::vec3 center) const {
    if (!solid.solid) return;
    if (solid.shape == PartShape::Sphere)
        object.addComponent<engine::SphereCollider>(center, solid.size.x * 0.5f);
    else
        object.addComponent<engine::BoxCollider>(center, solid.size);
}

engine::GameObject& SolidMaker::group(const std::string& name, engine::GameObject* parent, glm::vec3 position, float yaw) {
    engine::GameObject& object = world_.createObject(name, parent);
    makeStatic(object);
    object.transform().setLocalPosition(position);
    object.transform().setLocalRotation(yawRotation(yaw));
    return object;
}

// Position and rotation go on the object itself, so the collider sits at its local origin and
// turns with it.
engine::GameObject& SolidMaker::solid(const std::string& name, engine::GameObject& parent, const Solid& solid) {
    engine::GameObject& object = world_.createObject(name, &parent);
    makeStatic(object);
    object.transform().setLocalPosition(solid.center);
    object.transform().setLocalRotation(solid.rotation);
    tag(object, solid.surface);
    collide(object, solid, glm::vec3(0.0f));
    return object;
}

// The name is the cache key: once a name is drawn, later calls ignore their `solids` and `merged`
// and reuse the first mesh and materials. One name must therefore stand for one set of solids.
void SolidMaker::draw(engine::GameObject& object, const std::string& meshName, const std::vector<Solid>& solids, bool merged) {
    auto found = meshes_.find(meshName);
    if (found == meshes_.end()) {
        Drawn drawn;
        std::vector<std::string> surfaces;
        std::vector<engine::MeshPart> parts;
        std::vector<std::shared_ptr<engine::Mesh>> boxes;  // per slot, when merged
        for (const Solid& s : solids) {
            int slot = 0;
            while (slot < static_cast<int>(surfaces.size()) && surfaces[static_cast<std::size_t>(slot)] != s.surface) ++slot;
            // A surface not seen before opens a new slot, and the three lists grow together so
            // that one index fits them all. Surfaces wood, stone, wood give slots 0, 1, 0.
            if (slot == static_cast<int>(surfaces.size())) {
                surfaces.push_back(s.surface);
                drawn.materials.push_back(material(s.surface));
                boxes.push_back(nullptr);
            }
            if (!merged || s.shape != PartShape::Box) {
                parts.push_back({shapeOf(s), s.center, s.rotation, slot, -1});
                continue;
            }
            std::shared_ptr<engine::Mesh>& mesh = boxes[static_cast<std::size_t>(slot)];
            if (!mesh) mesh = std::make_shared<engine::Mesh>();
            const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
            // Rotation and centre are baked into the corners, which is why the merged part is
            // later added with no offset or turn. Each box adds eight vertices, so the third box
            // in a slot has its indices start at 16.
            for (int i = 0; i < 8; ++i) mesh->vertices.push_back(s.center + s.rotation * engine::boxCorner(i, s.size * 0.5f));
            for (const auto& f : engine::kBoxFaces)
                for (int k = 0; k < 3; ++k) mesh->triangles.push_back(base + static_cast<std::uint32_t>(f[k]));
        }
        // Slots without a merged box stay null and are skipped. A surface with both boxes and
        // cylinders gets several parts sharing one slot, hence one material.
        for (std::size_t slot = 0; slot < boxes.size(); ++slot)
            if (boxes[slot]) parts.push_back({engine::Shape::triangles(boxes[slot]), glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), static_cast<int>(slot), -1});
        drawn.mesh = std::make_shared<const engine::RenderMesh>(meshName, std::move(parts));
        found = meshes_.emplace(meshName, std::move(drawn)).first;
    }
    auto& renderer = object.addComponent<engine::Renderer>();
    renderer.setMesh(found->second.mesh);
    renderer.setSharedMaterials(found->second.materials);
}

engine::GameObject& SolidMaker::prop(const std::string& kind, engine::GameObject* parent, glm::vec3 position, float yaw,
                                     float scale) {
    // The scale goes on the root, not into the mesh, so props of one kind share a render mesh at
    // different sizes.
    engine::GameObject& root = group(kind, parent, position, yaw);
    root.transform().setLocalScale(glm::vec3(scale));
    const auto found = layout_.props.find(kind);
    // An unknown kind, or one without parts, leaves an empty group that is neither drawn nor
    // tagged. The return also protects the `front()` call below.
    if (found == layout_.props.end() || found->second.parts.empty()) return root;
    std::vector<Solid> solids;
    for (const PropPart& part : found->second.parts) {
        solids.push_back(solidOf(part));
        // The colliders sit together on the root, each offset by its part's centre. Parts that are
        // not solid get none but are still drawn.
        collide(root, solids.back(), part.center);
    }
    tag(root, solids.front().surface);
    // The prop's kind doubles as its mesh name, so no other set of solids may be drawn under that
    // name by the same maker.
    draw(root, kind, solids);
    return root;
}

}  // namespace content
