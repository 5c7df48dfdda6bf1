// Colliders: the shapes objects have in the physics world (box, sphere, capsule, triangle mesh,
// heightfield), with the trigger flag. Ray casts, overlaps, the character controller and rigid
// bodies all see objects through them.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/physics/geometry.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

namespace detail {
struct ColliderBinding;
}

enum class ShapeKind { Box, Sphere, Capsule, Mesh, Heightfield };

// What a collider looks like in its object's local space (before the object's scale).
struct ColliderShape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0.0f};    // box, sphere, capsule
    glm::vec3 size{1.0f};      // box: full size along each local axis
    float radius = 0.5f;       // sphere, capsule
    float height = 2.0f;       // capsule: end to end, caps included
    int axis = 1;              // capsule: 0 = x, 1 = y, 2 = z
    const Mesh* mesh = nullptr;                // mesh
    const Heightfield* heightfield = nullptr;  // heightfield
};

// A collider is in the physics world while it is enabled and its object is active; disabling it,
// deactivating the object or destroying either takes it out. It follows its object's transform at
// every physics step (PhysicsWorld::syncTransforms makes a move visible sooner); its layer is the
// object's layer, read at the time of each query.
//
// A collider on an object that has a Rigidbody moves with that body; see rigidbody.h.
// Copying a collider (prefab instances) copies its settings, never its place in a world.
class Collider : public Component {
public:
    Collider(const Collider& other);
    ~Collider() override;

    // Triggers are found by ray casts and overlaps (unless a query ignores triggers) but nothing
    // collides with them.
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger);

    virtual ColliderShape shape() const = 0;

    // World-space bounds as the physics world last saw the collider; zero-sized at the object's
    // position while it is not in a world.
    Bounds bounds() const;
    // The body this collider moves with, or null.
    Rigidbody* attachedRigidbody() const;

protected:
    Collider() = default;
    void onEnable() override;
    void onDisable() override;
    // Subclasses call this after a change of shape, so the physics world rebuilds it.
    void shapeChanged();

private:
    friend class PhysicsWorld;

    bool trigger_ = false;
    detail::ColliderBinding* binding_ = nullptr;  // owned by the physics world while registered
};

class BoxCollider final : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(glm::vec3 center, glm::vec3 size) : center_(center), size_(size) {}

    glm::vec3 center() const { return center_; }
    void setCenter(glm::vec3 center);
    // Negative sizes count as their absolute value.
    glm::vec3 size() const { return size_; }
    void setSize(glm::vec3 size);
    // Makes the box the bounds of `mesh` (in the object's local space).
    void fitTo(const Mesh& mesh);

    ColliderShape shape() const override;

private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() = default;
    SphereCollider(glm::vec3 center, float radius) : center_(center), radius_(radius) {}

    glm::vec3 center() const { return center_; }
    void setCenter(glm::vec3 center);
    float radius() const { return radius_; }
    void setRadius(float radius);

    ColliderShape shape() const override;

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
};

// A capsule along one local axis: `height` from end to end, caps included (a height below twice
// the radius makes a sphere).
class CapsuleCollider final : public Collider {
public:
    enum Axis { X = 0, Y = 1, Z = 2 };

    CapsuleCollider() = default;
    CapsuleCollider(glm::vec3 center, float radius, float height, Axis axis = Y)
        : center_(center), radius_(radius), height_(height), axis_(axis) {}

    glm::vec3 center() const { return center_; }
    void setCenter(glm::vec3 center);
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    Axis direction() const { return axis_; }
    void setDirection(Axis axis);

    ColliderShape shape() const override;

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Axis axis_ = Y;
};

// A triangle mesh, hit on the front of its triangles only. A mesh that fails Mesh::validate is
// refused with a logged error and the collider stays out of the world until it gets a valid one.
// Mesh colliders do not move with rigid bodies.
class MeshCollider final : public Collider {
public:
    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<const Mesh> mesh) : mesh_(std::move(mesh)) {}

    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<const Mesh> mesh);

    ColliderShape shape() const override;

private:
    std::shared_ptr<const Mesh> mesh_;
};

// Terrain: a heightfield, hit from above (the front of its triangles faces up).
// Heightfield colliders do not move with rigid bodies.
class HeightfieldCollider final : public Collider {
public:
    HeightfieldCollider() = default;
    explicit HeightfieldCollider(std::shared_ptr<const Heightfield> heightfield) : heightfield_(std::move(heightfield)) {}

    const std::shared_ptr<const Heightfield>& heightfield() const { return heightfield_; }
    void setHeightfield(std::shared_ptr<const Heightfield> heightfield);

    ColliderShape shape() const override;

private:
    std::shared_ptr<const Heightfield> heightfield_;
};

}  // namespace engine
