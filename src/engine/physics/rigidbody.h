// Rigidbody: an object moved by the physics simulation (gravity, forces, collisions), as ragdoll
// body parts are.
#pragma once

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {

namespace detail {
struct BodyBinding;
struct JointBinding;
}

enum class ForceMode {
    Force,    // newtons, applied over the next physics step
    Impulse,  // newton-seconds, applied at once
};

// The body is made of the box, sphere and capsule colliders on its own object (non-triggers
// collide; triggers ride along for queries); colliders on other objects, even children, are not
// part of it. It is in the simulation while the component is enabled and its object active.
//
// A non-kinematic body moves its object after each physics step. Moving the object's transform
// from game code teleports the body there at the next step (velocity kept). A kinematic body is
// not simulated: it follows its transform, with zero velocity.
//
// Rigid bodies under one hierarchy root do not collide with each other, so the parts of a ragdoll,
// which touch at the joints, do not push each other apart.
class Rigidbody final : public Component {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // Kilograms; values that are not positive and finite are refused (the mass stays).
    float mass() const { return mass_; }
    bool setMass(float mass);

    bool isKinematic() const { return kinematic_; }
    // Becoming kinematic stops the body; becoming dynamic starts it from its transform at rest.
    void setKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool useGravity);

    glm::vec3 velocity() const;
    void setVelocity(glm::vec3 velocity);
    glm::vec3 angularVelocity() const;  // radians per second about each world axis

    // Ignored for a kinematic body, one that is not in the simulation and a non-finite force.
    void addForce(glm::vec3 force, ForceMode mode = ForceMode::Force);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;

    float mass_ = 1.0f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    detail::BodyBinding* binding_ = nullptr;  // owned by the physics world while registered
};

// A ball joint: holds the Rigidbody on its own object to `connectedBody` at `anchor` (a point in its
// own object's space), leaving them free to turn about it, as a ragdoll's limbs hang together. The
// link is made at the first physics step in which both bodies are in the simulation and one of them
// moves, from where they are then; it is undone while either leaves the simulation or neither
// moves, and made again, from their poses at that time, when they come back.
class Joint final : public Component {
public:
    Joint() = default;
    Joint(const Joint& other);
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    glm::vec3 anchor{0.0f};

    // Whether the bodies are linked in the simulation now.
    bool linked() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;

    detail::JointBinding* binding_ = nullptr;  // owned by the physics world while registered
};

}  // namespace engine
