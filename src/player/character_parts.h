// Parts of the player object that the character's spawn, death and saving reach: the movement
// controller's walking state, the pose, the status effects and the guns.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/value.h"

// What the character is doing with its legs; the player sends it to the other copies.
enum class WalkingState : std::int32_t { standing = 0, walking = 1, running = 2 };

// The first-person movement controller. Here only its walking state, which the character reads
// every frame. (Movement itself comes with its own issue.)
class FirstPersonController : public engine::Component {
public:
    WalkingState walkingState = WalkingState::standing;
};

enum class PlayerPose : std::int32_t { stand = 0, crouch = 1 };

// The body's pose. Here: setting it (raising OnPoseChange on a change), standing up at death and
// saving it. (Speed and look limits come with the poses' own issue.)
class PoseManager : public engine::Component {
public:
    PlayerPose currentPose = PlayerPose::stand;
    engine::Event<PlayerPose> OnPoseChange;

    void SetPose(PlayerPose pose);
    // On every save of the own copy: PlayerProfile::current().pose = currentPose.
    void savePose();
    // At death of the own copy.
    void standUp() { SetPose(PlayerPose::stand); }

protected:
    void start() override;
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
    engine::IntArray SerializeData() const { return activeEffects; }
    // On every save: PlayerProfile::current().effects = SerializeData().
    void SaveData();
    void ClearAllEffects() { activeEffects.clear(); }

protected:
    void start() override;
};

// The guns in hand; remote copies remove it when they start. (Guns come with their own issue.)
class GunsManager : public engine::Component {};
