// CharacterController: an upright capsule moved by displacements that collides and slides along
// what it meets, climbs steps and walkable slopes, and tells whether it stands on something.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/physics/colliders.h"

namespace engine {

// Which sides of the capsule touched something during a move (bits, combined with |).
enum CollisionFlags : std::uint8_t {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

// The controller is a collider too (a capsule that rays and overlaps find), but it is not moved
// by the simulation: only move() and the transform move it. It collides with every enabled
// non-trigger collider except those of its own object and that object's descendants (the body's
// own clothes and attachments).
//
// A move goes up by the step offset (not when moving up), then along the horizontal part, sliding
// along walls and climbing slopes up to the slope limit, then down by the step offset plus the
// downward part, landing on walkable ground. Steeper surfaces act as walls and are slid down.
// The capsule keeps `skinWidth` away from surfaces.
class CharacterController final : public Collider {
public:
    CharacterController() = default;

    // Local-space centre of the capsule, relative to the object's position.
    glm::vec3 center() const { return center_; }
    void setCenter(glm::vec3 center);
    float radius() const { return radius_; }
    void setRadius(float radius);
    // End to end, caps included; at least twice the radius.
    float height() const { return height_; }
    void setHeight(float height);

    float slopeLimit = 45.0f;      // degrees; steeper ground is not walked up
    float stepOffset = 0.3f;       // metres; ledges up to this height are stepped onto
    float skinWidth = 0.08f;       // metres kept between the capsule and other colliders
    float minMoveDistance = 0.001f;  // shorter moves are skipped

    // Moves the object by `motion` (metres, world space) as far as collisions allow. A non-finite
    // motion is ignored. Returns which sides touched something.
    std::uint8_t move(glm::vec3 motion);

    // Whether the capsule stood on something at the end of the last move.
    bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
    std::uint8_t collisionFlags() const { return flags_; }
    // The displacement of the last move divided by that frame's duration (zero for a zero frame).
    glm::vec3 velocity() const { return velocity_; }

    ColliderShape shape() const override;

private:
    class Mover;  // the phases of a move (character_controller.cpp)

    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    std::uint8_t flags_ = kCollidedNone;
    glm::vec3 velocity_{0.0f};
};

}  // namespace engine
