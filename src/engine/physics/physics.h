// The physics world of a device: queries (ray casts, sphere overlaps), the fixed-step simulation of
// rigid bodies, and the bookkeeping that keeps colliders in step with their objects.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include <glm/vec3.hpp>

#include "engine/layers.h"

namespace engine {

class Collider;
class CharacterController;
class Device;
class GameObject;
class Joint;
class Rigidbody;

// Every layer but "Ignore Raycast" (2): the layers a query uses when the caller names none.
inline constexpr LayerMask kDefaultRaycastLayers = ~LayerMask::of(2);

// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // unit, facing the ray
    float distance = 0.0f;   // from the ray's origin to the point
    Collider* collider = nullptr;
    GameObject* object = nullptr;  // the collider's object
    GameObject* root = nullptr;    // the top of that object's hierarchy
};

// One per device (PhysicsWorld::of, or physics() for the current device); colliders and bodies
// register themselves. The device's physics step calls simulate.
//
// Queries are deterministic and allocate nothing:
// - A collider is a candidate when it is in the world, its object's layer is in the mask, and it is
//   not a trigger unless triggers are asked for.
// - A ray's direction is normalised; a zero or non-finite direction, origin or distance finds
//   nothing. A collider whose inside holds the origin is not hit (meshes and heightfields have no
//   inside; their triangles are hit from the front only).
// - Of equally near hits, and when an overlap finds more colliders than its buffer holds, the
//   collider that entered the world first wins.
//
// Pointers in results stay valid until the collider is destroyed (the end of the frame that asked
// for it); keep a Ref to hold one longer.
class PhysicsWorld {
public:
    // Farther than any ray needs: longer rays are cut to this.
    static constexpr float kMaxRayDistance = 1.0e5f;

    explicit PhysicsWorld(Device& device);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& of(Device& device);

    // The nearest hit along the ray within maxDistance, into `hit`; false (hit untouched) for none.
    bool raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance = kMaxRayDistance,
                 LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide) const;
    // Whether the ray hits anything.
    bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = kMaxRayDistance,
                 LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide) const;

    // The colliders that touch or lie inside the sphere, into `results` (at most its size), in the
    // order they entered the world; returns how many were written. A negative or non-finite radius
    // finds nothing; radius 0 tests the point.
    int overlapSphere(glm::vec3 center, float radius, std::span<Collider*> results,
                      LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide) const;
    // Whether any collider touches the sphere.
    bool checkSphere(glm::vec3 center, float radius, LayerMask mask = kDefaultRaycastLayers,
                     QueryTriggers triggers = QueryTriggers::Collide) const;

    // Metres per second squared; (0, -9.81, 0) unless changed.
    glm::vec3 gravity() const;
    void setGravity(glm::vec3 gravity);

    // Brings every collider and kinematic body to its object's current transform now (the physics
    // step does this before it simulates).
    void syncTransforms();
    // One step of `dt` seconds: sync, simulate the rigid bodies, move their objects.
    void simulate(float dt);

    // Colliders and bodies in the world, for tests and tools.
    std::size_t colliderCount() const;
    std::size_t bodyCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;
    friend class CharacterController;
    struct Impl;

    // Called by the components; see their headers.
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void colliderChanged(Collider& collider);
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    void bodyChanged(Rigidbody& body);
    glm::vec3 bodyVelocity(const Rigidbody& body, bool angular) const;
    void setBodyVelocity(Rigidbody& body, glm::vec3 velocity);
    void applyForce(Rigidbody& body, glm::vec3 force, bool impulse);
    void addJoint(Joint& joint);
    void removeJoint(Joint& joint);

    // For the character controller: the first blocking surface met by its capsule (at `from`, the
    // capsule's world centre) moving to `to`. False when the way is clear.
    struct SweepHit {
        float fraction = 1.0f;  // of the way from `from` to `to`
        glm::vec3 normal{0.0f};
        glm::vec3 point{0.0f};
    };
    bool sweepCapsule(const CharacterController& controller, glm::vec3 from, glm::vec3 to, SweepHit& hit) const;
    // The normal of the solid surface a short ray straight down from `origin` meets, ignoring the
    // controller's own hierarchy.
    bool probeGround(const CharacterController& controller, glm::vec3 origin, float length, glm::vec3& normal) const;
    // How far the capsule at `center` must move to leave what it overlaps (zero when clear).
    glm::vec3 penetration(const CharacterController& controller, glm::vec3 center) const;
    // The controller moved its object: update its collider now.
    void controllerMoved(CharacterController& controller);

    std::unique_ptr<Impl> impl_;
};

// The current device's physics world.
PhysicsWorld& physics();

}  // namespace engine
