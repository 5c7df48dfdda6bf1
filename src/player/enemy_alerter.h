// EnemyAlerter: makes the zombies around a character notice it, at a fixed interval and at every
// gunshot, within a radius that follows the character's pose.
#pragma once

#include <array>

#include "engine/animation/animator.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/layers.h"
#include "player/character_parts.h"

namespace engine {
class Collider;
}

// On every copy of every character. The owner's copy follows its pose; the copies of other players
// follow the pose their replicated body shows (the editor radius while it shows none). Zombies act on their targets only on the master, so there both the
// master's own character and its copies of the others alert.
class EnemyAlerter : public engine::Component {
public:
    float alertRadius = 12.0f;
    float standAlertRad = 12.0f;
    float crouchAlertRad = 5.0f;
    float proneAlertRad = 2.5f;  // tuning kept for a prone pose; nothing reads it
    engine::LayerMask alertLayer;
    float timer = 0.0f;
    float checkInterval = 0.5f;
    std::array<engine::Collider*, 10> overlapBuffer{};

    void SetPose(PlayerPose pose);
    // Every zombie with a collider within `radius` gets this character as its target (at most ten
    // colliders are asked; a collider without a zombie is passed over).
    void AlertEnemies(float radius);

protected:
    void start() override;
    void update() override;

private:
    bool own_ = false;
    engine::Ref<engine::Animator> body_;  // a remote copy's replicated body, when it carries the pose
};
