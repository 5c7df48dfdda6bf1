// Solids: the boxes, cylinders, cones and spheres the island's places are made of, and the one way
// they become scene objects, so that what collides and what is drawn are the same shapes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "content/island/layout.h"

namespace engine {
class GameObject;
class Material;
class RenderMesh;
class World;
}  // namespace engine

namespace content {

// A solid in its parent's frame: centred at `center`, turned by `rotation`, `size` across.
struct Solid {
    PartShape shape = PartShape::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::string surface;
    bool solid = true;
};

// Makes the scene objects of one build: each surface's shared material, and static objects on the
// static layer tagged by their surface. Things built alike (every house, every pine) share one
// render mesh and its materials, so the front end draws them together.
class SolidMaker {
public:
    SolidMaker(engine::World& world, const IslandLayout& layout) : world_(world), layout_(layout) {}

    // An empty static object (a building, a prop of many parts), at `position` turned by `yaw`.
    engine::GameObject& group(const std::string& name, engine::GameObject* parent, glm::vec3 position, float yaw);
    // One solid's collider (a sphere for spheres, else a box around it) as an object of its own
    // under `parent`, tagged by its surface; `draw` on the parent draws it.
    engine::GameObject& solid(const std::string& name, engine::GameObject& parent, const Solid& solid);
    // Draws `solids` (in `object`'s frame) with one renderer: the render mesh `meshName`, made the
    // first time that name is drawn, its material slots one per surface in order of first use.
    // Merged, the boxes of each surface become one triangle mesh (one draw for all of them).
    void draw(engine::GameObject& object, const std::string& meshName, const std::vector<Solid>& solids, bool merged = false);
    // A prop of the layout at `position` (its ground point, in the parent's frame) turned by `yaw`
    // and scaled by `scale`: one object with a collider for each solid part, drawn as one, tagged
    // by its first part's surface.
    engine::GameObject& prop(const std::string& kind, engine::GameObject* parent, glm::vec3 position, float yaw,
                             float scale = 1.0f);

    std::shared_ptr<engine::Material> material(const std::string& surface);
    const IslandLayout& layout() const { return layout_; }
    engine::World& world() const { return world_; }

private:
    struct Drawn {
        std::shared_ptr<const engine::RenderMesh> mesh;
        std::vector<std::shared_ptr<engine::Material>> materials;
    };

    void tag(engine::GameObject& object, const std::string& surface) const;
    void collide(engine::GameObject& object, const Solid& solid, glm::vec3 center) const;

    engine::World& world_;
    const IslandLayout& layout_;
    std::map<std::string, std::shared_ptr<engine::Material>> materials_;
    std::map<std::string, Drawn> meshes_;
};

// The rotation of `degrees` about up.
glm::quat yawRotation(float degrees);

}  // namespace content
