// First and third person, the third-person camera and the look sensitivity: see perspective.h.
#include "player/perspective.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "data/game_settings.h"
#include "data/shared_statics.h"
#include "engine/physics/physics.h"
#include "engine/time.h"
#include "engine/world.h"
#include "player/mobile_input.h"

// ---- PerspectiveManager -------------------------------------------------------------------------

void PerspectiveManager::awake() { view = gameObject().getComponent<net::NetworkView>(); }

// Records the scene poses that switchPerspective restores later. Until `started_` is set at the
// end, a switch is refused, because it would restore poses that were not yet read.
void PerspectiveManager::start() {
    if (!own()) return;
    if (tpsCam) tpsCam->setActive(false);
    if (fpsCam) fpsCam->setActive(true);
    *perspective = kFirstPerson;
    if (tpsCam) {
        tpsCamTransform = &tpsCam->transform();
        tpsCameraScript = tpsCam->getComponent<TPSCameraScript>();
        tpsCamLocalPosition = tpsCamTransform->localPosition();
    }
    if (playerGfx) {
        gfxLocalPosition = playerGfx->localPosition();
        gfxLocalRotation = playerGfx->localRotation();
    }
    started_ = true;
}

void PerspectiveManager::update() {
    if (!own()) return;
    MobileInput& input = MobileInput::current();
    if (!input.perspective) return;
    // Cleared before the switch, so one press gives one switch even when the switch is refused.
    input.perspective = false;
    switchPerspective();
}

void PerspectiveManager::switchPerspective() {
    if (!started_ || !fpsCam || !tpsCam || !playerGfx) return;
    // The first-person camera's active state decides the direction, not the `perspective` value.
    if (fpsCam->activeSelf()) {
        tpsCam->setActive(true);
        fpsCam->setActive(false);
        // The wall test may have left the camera pulled in when third person was last used, so it
        // starts again from its scene position.
        tpsCamTransform->setLocalPosition(tpsCamLocalPosition);
        if (tpsCameraScript) tpsCameraScript->follower = playerGfx;
        *perspective = kThirdPerson;
        // As a child the graphics would move rigidly with the player, and the camera script could
        // not let them trail behind.
        playerGfx->setParent(nullptr, true);
    } else {
        // The camera script has moved and turned the graphics in the meantime, so the pose
        // recorded at start has to be put back after reattaching.
        playerGfx->setParent(&transform(), false);
        playerGfx->setLocalPosition(gfxLocalPosition);
        playerGfx->setLocalRotation(gfxLocalRotation);
        tpsCam->setActive(false);
        fpsCam->setActive(true);
        *perspective = kFirstPerson;
    }
    // Raised last, when cameras, graphics and `perspective` already agree, so a listener can read
    // any of them.
    OnPerspSwitch.raise(*perspective);
}

void PerspectiveManager::showGfx(bool on) {
    if (playerGfx) playerGfx->gameObject().setActive(on);
}

void PerspectiveManager::onDestroy() {
    // Detached in third person, the graphics would outlive the character.
    if (playerGfx && !playerGfx->isChildOf(transform())) gameObject().world().destroy(playerGfx->gameObject());
}

// ---- TPSCameraScript ----------------------------------------------------------------------------

void TPSCameraScript::awake() {
    cameraTransform = &transform();
    pivot = transform().parent();
}

void TPSCameraScript::start() {
    defaultLocalPosition = transform().localPosition();
    if (*GameSettings::potatoMode) collisionCheckPeriod = kPotatoCheckPeriod;
}

// Order matters: the follower moves first, the pivot is then placed from the follower's new pose,
// and the wall test runs from the new pivot.
void TPSCameraScript::lateUpdate() {
    if (!follower || !target || !pivot) return;
    targetPosition = target->position();
    const glm::vec3 from = follower->position();
    const glm::vec3 gap = targetPosition - from;
    // The gap is the sum of the three axis distances. With a smoothSpeed of 0.125, a gap of 0.1375
    // or less is closed at once, which ends the endless approach.
    if (std::abs(gap.x) + std::abs(gap.y) + std::abs(gap.z) > smoothSpeed * 1.1f) {
        // Scaled by frame time: with 0.125 the step is an eighth of the gap at 60 frames per
        // second and a quarter at 30. The clamp keeps a long frame from overshooting the target.
        const float t = std::clamp(smoothSpeed * engine::deltaTime() * 60.0f, 0.0f, 1.0f);
        smoothedPosition = from + gap * t;
        follower->setPosition(smoothedPosition);
    } else {
        follower->setPosition(targetPosition);
    }
    const glm::vec3 angles = follower->eulerAngles();
    // Only the yaw follows the player; the graphics keep their own pitch and roll.
    follower->setEulerAngles({angles.x, target->eulerAngles().y, angles.z});

    if (upperBody) {
        pivot->setLocalPosition(follower->inverseTransformPoint(upperBody->position()));
        const glm::vec3 own = cameraTransform->localEulerAngles();
        pivot->setLocalEulerAngles({upperBody->localEulerAngles().x, own.y, own.z});
    }
    // A period below 1 would be a division by zero: test every frame then.
    const int period = std::max(collisionCheckPeriod, 1);
    if (engine::frameCount() % period == 0) wallTest(targetPosition);
}

// The ray goes to the camera's resting place, not to where it is now. A camera already pulled in
// would otherwise find its short path clear and jump back into the wall.
void TPSCameraScript::wallTest(glm::vec3 followed) {
    if (!pivot || !cameraTransform) return;
    const glm::vec3 origin = pivot->position();
    const glm::vec3 desired = pivot->transformPoint(defaultLocalPosition);
    const float distance = glm::distance(origin, desired);
    engine::RaycastHit hit;
    if (distance > 1e-5f &&
        engine::physics().raycast(origin, desired - origin, hit, distance, *LayerMasks::staticStuffMask)) {
        const glm::vec3 n = (desired - origin) / distance;
        // The camera stops 0.25 short of the wall: a hit 2 m from the pivot puts it at 1.75 m. If
        // that is within 0.5 of the followed point, it goes 0.5 beyond that point along the ray
        // instead.
        glm::vec3 p = hit.point - n * 0.25f;
        if (glm::distance(p, followed) < 0.5f) p = followed + n * 0.5f;
        cameraTransform->setPosition(p);
    } else if (cameraTransform->localPosition() != defaultLocalPosition) {
        cameraTransform->setLocalPosition(defaultLocalPosition);
    }
}

// ---- SensitivityHandler -------------------------------------------------------------------------

void SensitivityHandler::start() {
    *sensitivity = *GameSettings::sensitivity;
    *defaultSensitivity = *GameSettings::sensitivity;
}
