// Parts of the player object: see character_parts.h.
#include "player/character_parts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics/physics.h"
#include "engine/time.h"
#include "data/save/player_profile.h"
#include "net/network_view.h"
#include "player/animation_manager.h"
#include "player/gameplay_sounds.h"
#include "player/hud.h"
#include "player/mobile_input.h"
#include "player/perspective.h"
#include "player/player_controller.h"
#include "player/save_load_manager.h"

namespace {

// An object without a NetworkView counts as not owned, so the callers below treat it like a remote
// copy and skip input, saving and death handling.
bool ownCopy(const engine::GameObject& object) {
    const auto* view = object.getComponent<net::NetworkView>();
    return view && view->isMine();
}
bool ownCopy(const engine::Component& part) { return ownCopy(part.gameObject()); }

// Compared with a dot product, so it stands for a stick length of 0.00001 without taking a root.
constexpr float kNoInput = 1e-10f;  // squared length below which a movement vector counts as none

}  // namespace

// ---- Movement -----------------------------------------------------------------------------------

void FirstPersonController::awake() {
    // With no parent, the controller's own transform stands in for the player, so playerTransform
    // is set either way. Ownership is looked up on that player object and kept in own_, which
    // gates update, lateUpdate and onDestroy.
    engine::Transform* parent = transform().parent();
    playerTransform = parent ? parent : &transform();
    engine::GameObject& player = playerTransform->gameObject();
    own_ = ownCopy(player);
    playerController = player.getComponent<PlayerController>();
    if (EffectManager* effects = player.getComponent<EffectManager>())
        OnBrokenBone.add(*effects, [effects] { effects->BreakBone(); });
    // A gravity that pulls upwards or a negative jump height has no jump speed (the root of a
    // negative number): such a scene value is refused for the defaults.
    const float jumpSquare = JumpHeight * -2.0f * Gravity;
    // The defaults give 1.2 * -2 * -15 = 36, a jump speed of 6 m/s. The product is tested as well
    // as its factors, because two finite values can still overflow when multiplied.
    if (!std::isfinite(Gravity) || !std::isfinite(JumpHeight) || !(jumpSquare >= 0.0f) || !std::isfinite(jumpSquare)) {
        engine::logError("FirstPersonController: jump height and gravity give no jump speed; the defaults are used");
        JumpHeight = 1.2f;
        Gravity = -15.0f;
    }
}

void FirstPersonController::start() {
    // Climbs from this object towards the root and stops at the first CharacterController. One
    // that is already assigned is kept, since the loop condition fails at once.
    for (engine::Transform* t = &transform(); t && !controller; t = t->parent())
        controller = t->gameObject().getComponent<engine::CharacterController>();
    jumpCooldown = JumpTimeout;
}

void FirstPersonController::onDestroy() {
    // The own character goes when it leaves the room: what the controls held must not carry over.
    if (own_) MobileInput::current().clear();
}

void FirstPersonController::update() {
    if (!own_) return;
    // Ground found by GroundedCheck reaches JumpAndGravity on the next frame, so landing damage
    // and sounds come one frame after the contact. Move runs last and uses the vertical speed and
    // ground state just computed.
    JumpAndGravity();
    GroundedCheck();
    Move();
}

void FirstPersonController::lateUpdate() {
    if (!own_ || PlayerCanvas::uiMode()) return;
    CameraRotation();
}

void FirstPersonController::Teleported() {
    // With kNoFall in place, the next grounded frame does not call OnLanded, so the change of
    // height costs no health.
    fallStartHeight = kNoFall;
    verticalVelocity = 0.0f;
}

// Stopping happens even when there is no clip to play, so a missing jump sound still cuts off what
// the source was playing.
void FirstPersonController::playOnce(const std::shared_ptr<const engine::AudioClip>& clip, bool stopFirst) {
    if (!audioSrc) return;
    if (stopFirst) audioSrc->stop();
    if (clip) audioSrc->playOneShot(clip);
}

void FirstPersonController::JumpAndGravity() {
    MobileInput& input = MobileInput::current();
    const float dt = engine::deltaTime();
    if (Grounded) {
        if (fallStartHeight != kNoFall) OnLanded();
        // A small downward speed remains on the ground instead of zero, which keeps the character
        // pressed against slopes and steps. A positive speed is left alone, or a jump would be
        // cancelled while the ground sphere still touches.
        if (verticalVelocity < 0.0f) verticalVelocity = -2.0f;
        if (!PlayerCanvas::uiMode() && input.jump && jumpCooldown <= 0.0f) {
            // The speed that just reaches JumpHeight under constant gravity, from v² = 2gh; awake
            // has made sure the root exists for the scene's values.
            verticalVelocity = std::sqrt(JumpHeight * -2.0f * Gravity);
            walkingState = WalkingState::standing;
            const GameplaySoundsManager* sounds = GameplaySoundsManager::instance->get();
            playOnce(sounds ? sounds->jumpStart : nullptr, true);
            jumpCooldown = JumpTimeout;
        }
        // Counts down past zero once and then stops. Restarting it at a jump prevents a second
        // jump while the ground sphere still overlaps the floor.
        if (jumpCooldown >= 0.0f) jumpCooldown -= dt;
    } else {
        // The start height follows the character upwards, so a jump's fall is measured from its
        // peak. kNoFall lies far below ordinary heights, so the first airborne frame replaces it.
        if (playerTransform && playerTransform->position().y > fallStartHeight)
            fallStartHeight = playerTransform->position().y;
        jumpCooldown = JumpTimeout;
        // A press made in the air is dropped rather than stored for the landing.
        input.jump = false;
    }
    // The cap is a speed: the fall stops accelerating at maxVerticalVelocity downwards.
    if (verticalVelocity > -maxVerticalVelocity)
        verticalVelocity = std::max(verticalVelocity + Gravity * dt, -maxVerticalVelocity);
}

// A fall of 5.5 m gives 16.5, so 16 damage; from 85 m on the result stays at 255. The negated test
// also turns NaN into 0, and the cap comes before the cast because a float outside the byte's
// range has no defined conversion.
std::uint8_t FirstPersonController::fallDamage(float fall) {
    const float damage = std::floor(fall * 3.0f);
    if (!(damage > 0.0f)) return 0;
    return damage >= 255.0f ? std::uint8_t{255} : static_cast<std::uint8_t>(damage);
}

void FirstPersonController::OnLanded() {
    // The height actually fallen: a landing above the fall's start (a jump onto a ledge) is none.
    const float height = playerTransform ? playerTransform->position().y : fallStartHeight;
    const float fall = std::max(0.0f, fallStartHeight - height);
    // Cleared once the fall is measured, so one landing is handled once. For example, a peak at 12
    // and a landing at 3 give a fall of 9 m: a broken bone and 27 damage with the default
    // thresholds.
    fallStartHeight = kNoFall;
    if (fall > fallDmgHeightTreshold) {
        if (fall >= boneBreakHeightTreshold) OnBrokenBone.raise();
        if (playerController) playerController->takeDamage(fallDamage(fall), true);
    }
    // Short drops, such as walking down a step, stay silent.
    if (fall > 0.2f) {
        const GameplaySoundsManager* sounds = GameplaySoundsManager::instance->get();
        playOnce(sounds ? sounds->jumpEnd : nullptr, false);
    }
}

void FirstPersonController::GroundedCheck() {
    if (!playerTransform) return;
    const glm::vec3 p = playerTransform->position();
    // The offset is subtracted, so the default -0.14 puts the centre 0.14 above the player's
    // position; with radius 0.5 the sphere reaches 0.36 below it. Trigger volumes do not count as
    // ground.
    Grounded = engine::physics().checkSphere({p.x, p.y - GroundedOffset, p.z}, GroundedRadius, GroundLayers,
                                             engine::QueryTriggers::Ignore);
}

void FirstPersonController::Move() {
    if (!controller || !playerTransform) return;
    const MobileInput& input = MobileInput::current();
    // An open screen takes the thumbs off the character: a held sprint or a joystick stops.
    const glm::vec2 move = PlayerCanvas::uiMode() ? glm::vec2(0.0f) : input.move;
    const bool sprint = !PlayerCanvas::uiMode() && input.sprint;
    const bool moving = glm::dot(move, move) >= kNoInput;

    float target = canSprint && sprint ? SprintSpeed : MoveSpeed;
    if (!moving) target = 0.0f;
    const glm::vec3 velocity = controller->velocity();
    // Height is left out, so falling or jumping does not count as walking speed.
    const float current = glm::length(glm::vec2(velocity.x, velocity.z));
    // Outside a band of 0.1 m/s around the target the speed is blended, inside it snaps to the
    // target. At the default rate t clamps to 1, so the blend lands at once on the target times
    // the stick length: 4 m/s at half stick gives 2.
    if (current < target - 0.1f || current > target + 0.1f) {
        const float t = std::clamp(SpeedChangeRate, 0.0f, 1.0f);
        currentSpeed = current + (target * glm::length(move) - current) * t;
        currentSpeed = engine::roundHalfEven(currentSpeed * 1000.0f) / 1000.0f;
    } else {
        currentSpeed = target;
    }

    glm::vec3 direction(move.x, 0.0f, move.y);
    if (!moving) {
        walkingState = WalkingState::standing;
    } else {
        direction = playerTransform->right() * move.x + playerTransform->forward() * move.y;
        walkingState = !Grounded ? WalkingState::standing : sprint ? WalkingState::running : WalkingState::walking;
    }
    // Only vectors longer than 1 are shortened, so a diagonal is no faster than a straight push
    // while a lightly pushed stick keeps its smaller length.
    if (glm::dot(direction, direction) > 1.0f) direction = glm::normalize(direction);
    const float dt = engine::deltaTime();
    controller->move(direction * currentSpeed * dt + glm::vec3(0.0f, verticalVelocity * dt, 0.0f));
}

void FirstPersonController::CameraRotation() {
    const MobileInput& input = MobileInput::current();
    // The limit is on the squared length, so look input shorter than 0.1 is ignored.
    if (glm::dot(input.look, input.look) < 0.01f || !playerTransform) return;
    const float sensitivity = *SensitivityHandler::sensitivity;
    const float dt = engine::deltaTime();
    const float yaw = input.look.x * sensitivity * 0.2f * dt;
    // Yaw turns the whole body, so the walking directions in Move turn with it; pitch below goes
    // to the camera alone.
    playerTransform->setLocalRotation(playerTransform->localRotation() *
                                      glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)));
    rotationX += input.look.y * sensitivity * 0.2f * dt;
    // The limits are stored negated: the default lookLimitDown of -90 allows rotationX up to 90,
    // and lookLimitUp of 90 allows it down to -90.
    if (rotationX > -lookLimitDown) rotationX = -lookLimitDown;
    if (rotationX < -lookLimitUp) rotationX = -lookLimitUp;
    if (_mainCamera) _mainCamera->setLocalRotation(glm::angleAxis(glm::radians(rotationX), glm::vec3(1.0f, 0.0f, 0.0f)));
}

void SpeedMultipliers::awake() {
    entries.clear();
    fpsControl = gameObject().getComponent<FirstPersonController>();
    if (!fpsControl) return;
    // The bases are taken from the controller's speeds as they stand now; apply later overwrites
    // those fields, so they cannot serve as the base again.
    baseMoveSpeed = fpsControl->MoveSpeed;
    baseSprintSpeed = fpsControl->SprintSpeed;
    fpsControl->canSprint = true;
}

// Only the controller receives clamped speeds. From a base of 4, entries of -2 and -1 leave a base
// of 1 and a speed of 2; removing the -2 gives 3. Clamping the base itself would make that result
// wrong.
void SpeedMultipliers::apply(float value) {
    baseMoveSpeed += value;
    baseSprintSpeed += value;
    if (!fpsControl) return;
    fpsControl->MoveSpeed = std::clamp(baseMoveSpeed, kMinSpeed, kMaxSpeed);
    fpsControl->SprintSpeed = std::clamp(baseSprintSpeed, kMinSpeed, kMaxSpeed);
}

void SpeedMultipliers::AddMultiplier(const std::string& key, float value) {
    for (const SpeedMultiplierEntry& entry : entries)
        if (entry.key == key) return;
    apply(value);
    entries.push_back({key, value});
}

void SpeedMultipliers::RemoveMultiplier(const std::string& key) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->key != key) continue;
        apply(-it->value);
        // Erasing invalidates the iterator, so the loop must end here. One removal is enough
        // because AddMultiplier keeps keys unique.
        entries.erase(it);
        return;
    }
}

void SpeedMultipliers::SetSprintAbility(bool can) {
    if (fpsControl) fpsControl->canSprint = can;
}

// ---- Pose ---------------------------------------------------------------------------------------

std::string PoseManager::poseKey(PlayerPose pose) { return "pose" + std::to_string(static_cast<std::int32_t>(pose)); }

// The old pose is undone before currentPose changes, because its speed entry is found by the old
// pose's key. Crouching from the default speeds adds "pose1" with -2, turning 4 and 6 into 2 and
// 4; standing up removes it and resets the look limits.
void PoseManager::SetPose(PlayerPose pose) {
    if (pose == currentPose) return;
    if (currentPose != PlayerPose::stand) {
        if (speedControl) speedControl->RemoveMultiplier(poseKey(currentPose));
        if (fpsControl) {
            fpsControl->lookLimitUp = 90.0f;
            fpsControl->lookLimitDown = -90.0f;
        }
    }
    currentPose = pose;
    if (pose == PlayerPose::crouch && speedControl) speedControl->AddMultiplier(poseKey(pose), crouchSpeedLoss);
    if (animator) animator->setInt(poseParam, static_cast<int>(pose));
    OnPoseChange.raise(pose);
}

void PoseManager::savePose() { PlayerProfile::current().pose = static_cast<std::int32_t>(currentPose); }

void PoseManager::poseInput() {
    MobileInput& input = MobileInput::current();
    if (input.jump || input.sprint) SetPose(PlayerPose::stand);
    if (input.pose) {
        SetPose(currentPose == PlayerPose::stand ? PlayerPose::crouch : PlayerPose::stand);
        // Consuming the press makes it toggle once; left set, it would flip the pose every frame.
        input.pose = false;
    }
}

void PoseManager::start() {
    pv = gameObject().getComponent<net::NetworkView>();
    // Remote copies stop here, so they do not write their pose into the local profile or react to
    // the death event.
    if (!ownCopy(*this)) return;
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->onDataSave.add(*this, [this] { savePose(); });
    if (PlayerController* player = gameObject().getComponent<PlayerController>())
        player->OnDeath.add(*this, [this] { standUp(); });
    // A pose restored at spawn was set before anyone could listen: tell the listeners now.
    if (currentPose != PlayerPose::stand) OnPoseChange.raise(currentPose);
}

void PoseManager::update() {
    if (pv && pv->isMine()) poseInput();
}

void EffectManager::DeserializeData(const engine::IntArray& types) {
    // A profile comes from a file or another device and may list anything, any number of times:
    // only the game's effect numbers are taken, each once (turning on an effect that is already on
    // changes nothing), in one pass however long the list.
    std::array<bool, effectTypeCount> on{};
    std::size_t count = 0;
    // Marks what is already active first, so the list adds to the effects instead of replacing
    // them. With 6 active, the list 2, 9, 6, 2 leaves 6, 2: the 9 is out of range and the others
    // are already on.
    for (std::int32_t type : activeEffects)
        if (type >= 0 && type < effectTypeCount && !on[static_cast<std::size_t>(type)]) {
            on[static_cast<std::size_t>(type)] = true;
            ++count;
        }
    for (std::int32_t type : types) {
        // Once all effects are on, nothing further in the list can add one.
        if (count == on.size()) break;
        if (type < 0 || type >= effectTypeCount || on[static_cast<std::size_t>(type)]) continue;
        on[static_cast<std::size_t>(type)] = true;
        ++count;
        activeEffects.push_back(type);
    }
}

// Going through DeserializeData means a second hard landing does not list the effect twice.
void EffectManager::BreakBone() { DeserializeData({static_cast<std::int32_t>(EffectType::broken_bone)}); }

void EffectManager::SaveData() { PlayerProfile::current().effects = SerializeData(); }

void EffectManager::start() {
    // The profile holds the local player's data, so only the own copy may register to save into
    // it.
    if (!ownCopy(*this)) return;
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->onDataSave.add(*this, [this] { SaveData(); });
    if (PlayerController* player = gameObject().getComponent<PlayerController>())
        player->OnDeath.add(*this, [this] { ClearAllEffects(); });
}
