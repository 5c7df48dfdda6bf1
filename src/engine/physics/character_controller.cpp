// The character controller's move: up (step), along (slide), down (land). See
// character_controller.h.
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/physics/physics.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr int kMaxSlides = 4;
constexpr float kTiny = 1e-6f;

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void CharacterController::setCenter(glm::vec3 center) {
    if (!finite(center)) return;
    center_ = center;
    shapeChanged();
}

void CharacterController::setRadius(float radius) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;
    radius_ = radius;
    height_ = std::max(height_, 2.0f * radius_);
    shapeChanged();
}

void CharacterController::setHeight(float height) {
    if (!std::isfinite(height)) return;
    height_ = std::max(height, 2.0f * radius_);
    shapeChanged();
}

ColliderShape CharacterController::shape() const {
    ColliderShape s;
    s.kind = ShapeKind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.axis = 1;
    return s;
}

// One attempt at a move from a capsule centre; the controller runs it with the step offset and,
// when stepping up ended against something too steep to stand on, again without.
struct MoveAttempt {
    glm::vec3 center{0.0f};
    std::uint8_t flags = kCollidedNone;
    bool touchedSteep = false;  // the down phase met a surface too steep to stand on
};

class CharacterController::Mover {
public:
    Mover(CharacterController& c, PhysicsWorld& w, float halfHeight)
        : controller_(c),
          world_(w),
          cosLimit_(std::cos(glm::radians(std::clamp(c.slopeLimit, 0.0f, 90.0f)))),
          skin_(std::max(0.0f, c.skinWidth)),
          halfHeight_(halfHeight) {}

    MoveAttempt run(glm::vec3 start, glm::vec3 motion, float stepUp) {
        MoveAttempt out;
        stepTop_ = start.y - halfHeight_ + std::max(controller_.stepOffset, 0.0f);
        glm::vec3 p = start;
        const float vertical = motion.y;
        const glm::vec3 horizontal(motion.x, 0.0f, motion.z);

        // Up: the jump part of the motion, or the step offset. Only a jump that meets something
        // counts as a collision above; a step offset cut short by a low ceiling is just no step.
        const float rise = stepUp + std::max(vertical, 0.0f);
        float risen = 0.0f;
        if (rise > 0.0f) {
            MoveAttempt up;
            risen = along(p, kUp * rise, up, Phase::Up);
            if (vertical > 0.0f) out.flags |= up.flags;
        }
        const float stepped = std::min(risen, stepUp);

        // Along.
        if (glm::dot(horizontal, horizontal) > kTiny * kTiny) along(p, horizontal, out, Phase::Side);

        // Down: back down by the step taken, plus the fall.
        const float fall = stepped + std::max(-vertical, 0.0f);
        if (fall > 0.0f) along(p, -kUp * fall, out, Phase::Down);

        out.center = p;
        return out;
    }

private:
    enum class Phase { Up, Side, Down };

    // Moves p by `motion`, sliding along what it meets; returns the distance covered in the first
    // direction before any hit (what the up phase needs).
    float along(glm::vec3& p, glm::vec3 motion, MoveAttempt& out, Phase phase) const {
        float firstLeg = -1.0f;
        for (int i = 0; i < kMaxSlides; ++i) {
            const float len = glm::length(motion);
            if (len < kTiny) break;
            const glm::vec3 dir = motion / len;
            const float reach = len + skin_;
            PhysicsWorld::SweepHit hit;
            if (!world_.sweepCapsule(controller_, p, p + dir * reach, hit)) {
                p += motion;
                if (firstLeg < 0.0f) firstLeg = len;
                break;
            }
            glm::vec3 n = hit.normal;
            if (glm::dot(n, dir) > 0.0f) n = -n;  // the surface faces the motion
            const float distance = hit.fraction * reach;
            const float travel = std::clamp(distance - skin_, 0.0f, len);
            p += dir * travel;
            if (firstLeg < 0.0f) firstLeg = travel;

            if (phase == Phase::Up) {
                out.flags |= kCollidedAbove;
                break;  // the up phase does not slide
            }
            const bool walkable = walkableAt(hit, p, n, phase);
            if (phase == Phase::Down) {
                out.flags |= kCollidedBelow;
                if (walkable) break;
                out.touchedSteep = true;
            } else {
                if (walkable) {
                    // Ground met on the way: climbable, the down phase will stand on it.
                } else if (n.y < -cosLimit_) {
                    out.flags |= kCollidedAbove;
                } else {
                    out.flags |= kCollidedSides;
                    // A wall or a slope too steep: it blocks sideways and lifts nothing.
                    const glm::vec3 flat(n.x, 0.0f, n.z);
                    const float flatLen = glm::length(flat);
                    n = flatLen > kTiny ? flat / flatLen : -dir;
                }
            }
            if (travel >= len) break;  // the surface lies within the skin beyond the motion
            const glm::vec3 rest = dir * (len - travel);
            motion = rest - n * glm::dot(rest, n);
            if (phase == Phase::Down) motion.y = std::min(motion.y, 0.0f);
            if (phase == Phase::Side) motion.y = walkable ? std::max(motion.y, 0.0f) : 0.0f;
        }
        return std::max(firstLeg, 0.0f);
    }

    // Ground can be stood on when it is no steeper than the slope limit. Landing on an edge (a
    // step's rim, met by the round bottom of the capsule) reports a slanted normal; such a rim no
    // higher than the step offset counts when the faces just inside or outside the contact are
    // flat enough.
    bool walkableAt(const PhysicsWorld::SweepHit& hit, glm::vec3 capsuleCenter, glm::vec3 n, Phase phase) const {
        if (n.y >= cosLimit_) return true;
        if (phase != Phase::Down || n.y <= 0.05f || hit.point.y > stepTop_ + 0.01f) return false;
        glm::vec3 out(hit.point.x - capsuleCenter.x, 0.0f, hit.point.z - capsuleCenter.z);
        const float len = glm::length(out);
        if (len < kTiny) return false;
        out /= len;
        for (const float side : {0.02f, -0.02f}) {
            glm::vec3 ground(0.0f);
            if (world_.probeGround(controller_, hit.point + out * side + kUp * 0.05f, 0.1f, ground) &&
                ground.y >= cosLimit_)
                return true;
        }
        return false;
    }

    CharacterController& controller_;
    PhysicsWorld& world_;
    float cosLimit_;
    float skin_;
    float halfHeight_;    // of the capsule, world units
    float stepTop_ = 0.0f;  // the highest rim a move may step onto
};

std::uint8_t CharacterController::move(glm::vec3 motion) {
    if (!finite(motion)) return flags_;
    GameObject& object = gameObject();
    Device& device = object.world().device();
    const float dt = device.time().deltaTime();
    if (glm::length(motion) < std::max(minMoveDistance, 0.0f)) {
        velocity_ = glm::vec3(0.0f);
        return flags_;
    }
    PhysicsWorld& world = PhysicsWorld::of(device);
    Transform& t = transform();
    const glm::vec3 offset = t.rotation() * (center_ * t.lossyScale());
    glm::vec3 start = t.position() + offset;

    // Out of anything the capsule was left inside (spawned into the ground, a body moved into it).
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 push = world.penetration(*this, start);
        if (glm::dot(push, push) < 1e-10f) break;
        start += push * 1.01f;
    }

    const glm::vec3 scale = glm::abs(t.lossyScale());
    const float halfHeight = std::max(height_ * scale.y, 2.0f * radius_ * std::max(scale.x, scale.z)) * 0.5f;
    Mover mover(*this, world, halfHeight);
    const bool sideways = motion.x * motion.x + motion.z * motion.z > kTiny * kTiny;
    const float stepUp = motion.y <= 0.0f && sideways ? std::clamp(stepOffset, 0.0f, height_) : 0.0f;
    MoveAttempt result = mover.run(start, motion, stepUp);
    // A step that ends against something steep (a slope past the limit, a ledge above the step
    // offset) is no step: the move is made again on the level.
    if (stepUp > 0.0f && result.touchedSteep) result = mover.run(start, motion, 0.0f);

    const glm::vec3 before = t.position();
    t.setPosition(result.center - offset);
    world.controllerMoved(*this);
    flags_ = result.flags;
    velocity_ = dt > 0.0f ? (t.position() - before) / dt : glm::vec3(0.0f);
    return flags_;
}

}  // namespace engine
