// The zombie's states: idle, chase, attack and stagger, and the tall zombie's area attack and its
// roar-and-search when hit without a target. They run on the owner's copy only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "world/zombie_controller.h"

namespace engine {
class Collider;
}

// Stands and waits; a target (an alert, or the tall zombie's search) makes it chase.
class IdleState : public ZombieState {
public:
    void onEnter() override;
};

// Walks to the target, looking again every currentInterval seconds: attacks within
// attackDistance, gives up beyond aggroDistance.
class ChaseState : public ZombieState {
public:
    float stateCheckTimer = 0.0f;
    float currentInterval = 0.0f;
    engine::Ref<ZombieState> attack;
    engine::Ref<ZombieState> idle;

    void onEnter() override;
    void onUpdate() override;
    void onExit() override;

private:
    void check();
};

// One melee attack at a time, aimed where the target was when it began.
class AttackState : public ZombieState {
public:
    bool isAttacking = false;
    engine::Ref<ZombieState> chase;
    engine::Ref<ZombieState> idle;

    void onEnter() override;
    void onUpdate() override;
    void onExit() override;

private:
    void startAttack();
    engine::Routine meleeAttack();
};

// Staggered by a stunning hit for takeDmgStuntTime seconds, then decides again.
class StuntState : public ZombieState {
public:
    engine::Ref<ZombieState> attack;
    engine::Ref<ZombieState> chase;
    engine::Ref<ZombieState> idle;
    float takeDamageTimer = 0.0f;

    void onEnter() override;
    void onUpdate() override;
};

// The tall zombie's attacks: ground pounds that hurt every live player around the attack point,
// less towards the edge; every bigAttackInterval-th attack (after the first) is the big one.
class TallAttackState : public ZombieState {
public:
    bool isAttacking = false;
    engine::Ref<ZombieState> chase;
    engine::Ref<ZombieState> idle;
    std::shared_ptr<const engine::AudioClip> groundPoundSfx;
    std::shared_ptr<const engine::AudioClip> hugePoundSfx;
    std::shared_ptr<const engine::AudioClip> zombieAttackSfx;
    std::int32_t regularAttackDamage = 20;
    float regularAttackAOE = 3.0f;
    float regAttAnimDuration = 1.6f;
    float regAttAnimHitPoint = 0.8f;
    std::int32_t bigAttackInterval = 3;
    std::int32_t bigAttackDamage = 45;
    float bigAttackAOE = 5.0f;
    float bigAttAnimDuration = 2.4f;
    float bigAttAnimHitPoint = 1.4f;
    std::int32_t attacks = 0;  // attacks started over the zombie's life
    std::array<engine::Collider*, 15> enemiesInRange{};

    void onEnter() override;
    void onUpdate() override;
    void onExit() override;

    // Whether the attack numbered `attacks` (from 0) is a big one.
    static bool isBigAttack(std::int32_t attacks, std::int32_t interval);
    // The damage at `distance` from the centre of an area attack: full at the centre, none at the
    // edge and beyond, none for an area without size.
    static std::uint8_t areaDamage(float distance, float radius, std::int32_t damage);

private:
    void startAttack();
    engine::Routine areaAttack(float radius, std::int32_t damage, float duration, float hitPoint,
                               std::shared_ptr<const engine::AudioClip> impact, std::string animBool);
};

// The tall zombie hit without a target: it roars, then looks around for a live player.
class TakeDamageTallState : public ZombieState {
public:
    float searchAnimDuration = 2.0f;
    std::shared_ptr<const engine::AudioClip> roarSfx;
    float searchRadius = 25.0f;
    engine::Ref<ZombieState> chase;
    engine::Ref<ZombieState> idle;
    bool searching = false;
    std::array<engine::Collider*, 15> overlapBuffer{};

    void onEnter() override;

private:
    engine::Routine search();
};
