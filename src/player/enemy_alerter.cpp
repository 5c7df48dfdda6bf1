// The noise alerts: see enemy_alerter.h.
#include "player/enemy_alerter.h"

#include <span>

#include "engine/animation/animator.h"
#include "engine/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "net/network_view.h"
#include "world/zombie_controller.h"

namespace {

// The body's pose parameter, which the owner's animation replicates to the other copies.
constexpr const char* kPoseParameter = "Pose";

bool hasIntParameter(const engine::Animator& animator, const char* name) {
    for (const engine::AnimatorParameter& p : animator.parameters())
        if (p.name == name && p.type == engine::AnimatorParameterType::Int) return true;
    return false;
}

}  // namespace

void EnemyAlerter::start() {
    net::NetworkView* view = gameObject().getComponent<net::NetworkView>();
    own_ = view && view->isMine();
    PoseManager* poses = gameObject().getComponent<PoseManager>();
    if (own_ && poses) poses->OnPoseChange.add(*this, [this](PlayerPose pose) { SetPose(pose); });
    // The copies of other players learn the pose from the replicated body; the master's zombies
    // act on those copies' alerts, so a crouching visitor is as quiet there as at home.
    engine::Animator* body = gameObject().getComponent<engine::Animator>();
    if (!own_ && body && hasIntParameter(*body, kPoseParameter)) body_ = body;
}

void EnemyAlerter::update() {
    if (engine::Animator* body = body_.get()) SetPose(static_cast<PlayerPose>(body->getInteger(kPoseParameter)));
    timer += engine::deltaTime();
    if (timer < checkInterval) return;
    timer = 0.0f;
    AlertEnemies(alertRadius);
}

void EnemyAlerter::SetPose(PlayerPose pose) {
    if (pose == PlayerPose::stand) alertRadius = standAlertRad;
    else if (pose == PlayerPose::crouch) alertRadius = crouchAlertRad;
}

void EnemyAlerter::AlertEnemies(float radius) {
    overlapBuffer.fill(nullptr);
    const int found = engine::physics().overlapSphere(transform().position(), radius,
                                                      std::span<engine::Collider*>(overlapBuffer), alertLayer);
    for (int i = 0; i < found; ++i) {
        engine::Collider* collider = overlapBuffer[static_cast<std::size_t>(i)];
        if (!collider) continue;
        engine::GameObject& root = collider->gameObject().transform().root().gameObject();
        if (ZombieController* zombie = root.getComponent<ZombieController>()) zombie->setTarget(&transform());
    }
}
