// Rigidbody: an object moved by the physics simulation (gravity, forces, collisions), as ragdoll
// body parts are.
#pragma once

#include <glm/vec3.hpp>

#include "engine/component.h"

namespace engine {

namespace detail {
struct BodyBinding;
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

}  // namespace engine
