// Parts of the player object under the character's control: movement and its speed entries, the
// pose, and the seams of the status effects and the guns that spawn, death and saving reach.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/items/item_instance.h"
#include "engine/audio/audio.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/layers.h"
#include "engine/object.h"
#include "engine/physics/character_controller.h"
#include "engine/transform.h"
#include "net/network_view.h"
#include "engine/event.h"
#include "engine/value.h"

// What the character is doing with its legs; the player sends it to the other copies.
enum class WalkingState : std::int32_t { standing = 0, walking = 1, running = 2 };

class PlayerController;
class SpeedMultipliers;
class AnimationManager;

using BrokenBoneHandler = engine::Event<>;

// The first-person movement controller, on a child of the player object (`playerTransform`): walks
// and sprints at a speed that follows the joystick, jumps, falls under gravity, tests for ground,
// turns the body and pitches the camera, and hurts the player on a hard landing. It runs on the
// own copy only (remote copies remove it when they start).
//
// Each frame: JumpAndGravity (with the previous frame's ground test), GroundedCheck, Move; the
// look step in the late update. While a screen is open (PlayerCanvas::uiMode) the character takes
// no movement, jump or look input; gravity still acts.
class FirstPersonController : public engine::Component {
public:
    float MoveSpeed = 4.0f;         // m/s; SpeedMultipliers overwrites it
    float SprintSpeed = 6.0f;       // m/s; SpeedMultipliers overwrites it
    float SpeedChangeRate = 10.0f;  // blend towards the target speed per frame, clamped to 0..1
    engine::Ref<engine::AudioSource> audioSrc;  // jump and landing sounds
    float JumpHeight = 1.2f;   // m
    float Gravity = -15.0f;    // m/s², negative is down
    float JumpTimeout = 0.1f;  // seconds on the ground before the next jump
    bool Grounded = true;
    float GroundedOffset = -0.14f;  // the ground sphere's centre is this far below the player's position
    float GroundedRadius = 0.5f;
    engine::LayerMask GroundLayers;
    WalkingState walkingState = WalkingState::standing;  // read by PlayerController every frame
    float currentSpeed = 0.0f;
    float verticalVelocity = 0.0f;      // m/s, positive up
    float maxVerticalVelocity = 53.0f;  // the fastest fall, m/s
    float rotationX = 0.0f;             // camera pitch, degrees, positive looks down
    float jumpCooldown = 0.0f;
    engine::Ref<engine::CharacterController> controller;
    engine::Ref<engine::Transform> _mainCamera;
    engine::Ref<engine::Transform> playerTransform;
    engine::Ref<PlayerController> playerController;
    float lookLimitUp = 90.0f;     // rotationX stays at or above -lookLimitUp
    float lookLimitDown = -90.0f;  // rotationX stays at or below -lookLimitDown
    bool canSprint = true;
    float fallStartHeight = kNoFall;  // the highest point of the current fall
    float fallDmgHeightTreshold = 4.0f;    // a fall of more than this hurts
    float boneBreakHeightTreshold = 8.0f;  // a fall of this or more breaks a bone
    BrokenBoneHandler OnBrokenBone;

    static constexpr float kNoFall = -1000.0f;

    // The character was put somewhere by the game (spawn, respawn, any other move that is not
    // walking): the fall in progress and the vertical speed are forgotten, so the jump does not
    // count as a fall.
    void Teleported();

    void JumpAndGravity();
    void OnLanded();
    void GroundedCheck();
    void Move();
    void CameraRotation();
    // Damage for a fall of `fall` metres: whole part of 3 per metre, at most 255.
    static std::uint8_t fallDamage(float fall);

protected:
    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void playOnce(const std::shared_ptr<const engine::AudioClip>& clip, bool stopFirst);

    bool own_ = false;
};

struct SpeedMultiplierEntry {
    std::string key;
    float value = 0.0f;
};

// Named changes of the controller's two speeds (crouching, fever, a broken bone, a speed boost), on
// the controller's object. The bases keep the unclamped sums, so removing the entries in any order
// gives the scene's speeds back exactly.
class SpeedMultipliers : public engine::Component {
public:
    static constexpr float kMinSpeed = 2.0f;
    static constexpr float kMaxSpeed = 30.0f;

    std::vector<SpeedMultiplierEntry> entries;
    engine::Ref<FirstPersonController> fpsControl;
    float baseMoveSpeed = 0.0f;
    float baseSprintSpeed = 0.0f;

    // A key already present changes nothing.
    void AddMultiplier(const std::string& key, float value);
    // An unknown key changes nothing.
    void RemoveMultiplier(const std::string& key);
    void SetSprintAbility(bool can);

protected:
    void awake() override;

private:
    void apply(float value);
};

enum class PlayerPose : std::int32_t { stand = 0, crouch = 1 };

// The local player's pose, standing or crouching: a speed entry while crouching, the body
// animator's "Pose" parameter (replicated, so other devices see the crouch) and OnPoseChange for
// whoever listens to how loud the player is. Reads the pose button and stands the player up when it
// jumps, sprints or dies. Every step runs on the own copy only.
class PoseManager : public engine::Component {
public:
    PlayerPose currentPose = PlayerPose::stand;
    float crouchSpeedLoss = -2.0f;  // added to both speeds while crouching
    engine::Ref<SpeedMultipliers> speedControl;
    engine::Ref<AnimationManager> animator;
    engine::Ref<FirstPersonController> fpsControl;
    engine::Ref<net::NetworkView> pv;
    std::string poseParam = "Pose";
    engine::Event<PlayerPose> OnPoseChange;

    // The speed entry's key of a pose: "pose" and the pose's number.
    static std::string poseKey(PlayerPose pose);

    void SetPose(PlayerPose pose);
    // On every save of the own copy: PlayerProfile::current().pose = currentPose.
    void savePose();
    // At death of the own copy.
    void standUp() { SetPose(PlayerPose::stand); }
    // Each frame: jump or sprint stands up; the pose button toggles.
    void poseInput();

protected:
    void start() override;
    void update() override;
};

// The status effects of the local player. Here the active effects are kept as the profile hands
// them, cleared at death and returned at every save. (The effects themselves come with their own
// issue.) Remote copies remove this component when they start.
class EffectManager : public engine::Component {
public:
    // Effect numbers run from 0 to 7: hunger, thirst, infection, nausea, fever, virus, broken bone,
    // speed boost.
    static constexpr std::int32_t effectTypeCount = 8;

    engine::IntArray activeEffects;  // effect numbers, in the order they went on

    // Turns on the effect of each number in order; numbers that name no effect are passed over.
    void DeserializeData(const engine::IntArray& types);
    // A landing hard enough breaks a bone: the broken-bone effect goes on. (What it does to the
    // character comes with the effects.)
    void BreakBone();
    engine::IntArray SerializeData() const { return activeEffects; }
    // On every save: PlayerProfile::current().effects = SerializeData().
    void SaveData();
    void ClearAllEffects() { activeEffects.clear(); }

protected:
    void start() override;
};

// The guns in hand; remote copies remove it when they start. Here: what the item in hand tells it.
// (Guns come with their own issue.)
class GunsManager : public engine::Component {
public:
    // An item and its model went into the hand; the hand was emptied.
    void onItemEquip(const std::shared_ptr<ItemInstance>&, engine::GameObject*) {}
    void OnItemDequip() {}
};
