// The zombie's states: see zombie_states.h.
#include "world/zombie_states.h"

#include <cmath>
#include <span>

#include <glm/geometric.hpp>

#include "data/game_settings.h"
#include "data/offline_mode.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace {

// The label is optional: a zombie without a stateDisplay simply shows no colour.
void labelColor(ZombieController& z, engine::Color color) {
    if (z.stateDisplay) z.stateDisplay->color = color;
}

// Distance to the target, remembered on the controller; a zombie without a target is infinitely far.
float measure(ZombieController& z) {
    // _distance is left as it was here, so it still holds the last distance measured to a real
    // target. The infinity fails every range test in the callers.
    if (!z.target) return INFINITY;
    z._distance = glm::distance(z.target->position(), z.t().position());
    return z._distance;
}

// The answer of reach(), which ChaseState and StuntState each switch on to pick the next state.
enum class Reach { attack, chase, lost };

// Where the target is, after checking it: within attackDistance, within aggroDistance, or lost (no
// target, or beyond aggroDistance, which gives it up).
Reach reach(ZombieController& z) {
    // checkTarget runs first so that _hasTarget is up to date before it is read. Both limits are
    // inclusive: with attackDistance 2 and aggroDistance 10, a distance of 2 is attack, 10 is
    // chase and 10.1 is lost.
    z.checkTarget();
    if (!z._hasTarget) return Reach::lost;
    const float d = measure(z);
    if (d <= z.attackDistance) return Reach::attack;
    if (d <= z.aggroDistance) return Reach::chase;
    z._hasTarget = false;
    return Reach::lost;
}

// Both the melee states: decide each frame between attacking again, chasing and giving up.
template <class Start>
void attackStep(ZombieController& z, bool isAttacking, ZombieState* chase, ZombieState* idle, Start start) {
    // The target is checked even in the middle of an attack, but no state change follows until
    // isAttacking is false, so a swing is not cut short from here. A null chase or idle is not
    // tested for.
    z.checkTarget();
    if (isAttacking) return;
    if (!z._hasTarget) {
        z.setState(idle);
        return;
    }
    if (measure(z) <= z.attackDistance) start();
    else z.setState(chase);
}

// The centre of the zombie's area checks.
glm::vec3 attackCentre(const ZombieController& z) {
    return z._attackPoint ? z._attackPoint->position() : z.t().position();
}

// Fills buffer with the colliders around attackCentre and returns how many there are; callers read
// only that many entries. The buffers are members that outlive the call, so they are cleared first
// to drop pointers from the previous search.
template <std::size_t N>
int gather(const ZombieController& z, float radius, std::array<engine::Collider*, N>& buffer) {
    buffer.fill(nullptr);
    return engine::physics().overlapSphere(attackCentre(z), radius, std::span<engine::Collider*>(buffer),
                                           z._attackLayer, engine::QueryTriggers::Collide);
}

// The live player on a collider's own object, or null.
ZombiePrey* playerOn(const engine::Collider* collider) {
    if (!collider) return nullptr;
    const engine::GameObject& object = collider->gameObject();
    return object.tag() == "Player" ? preyOn(object) : nullptr;
}

}  // namespace

// ---- idle ----

void IdleState::onEnter() {
    labelColor(*z, {0.5f, 0.5f, 0.5f, 1.0f});
    z->setAnimBool("idle");
    if (z->_animator) z->_animator->setInteger("idleIndex", engine::random().range(0, 4));
}

// ---- chase ----

void ChaseState::onEnter() {
    labelColor(*z, {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f});
    if (!z->target) {
        engine::logError("Null target slip");
        return;
    }
    z->setAnimBool("walking");
    if (z->audioPlayer) {
        z->audioPlayer->clip = z->walkSound;
        if (z->walkSound) z->audioPlayer->play();
    }
    // StuntState turns this same 'w' sound off again with a 0.
    z->SetSound('w', 1);
    z->setDestination(z->target->position());
    currentInterval = OfflineMode::offline && GameSettings::potatoMode ? z->potatoModeDestUpdInterval
                                                                      : z->destinationUpdateInterval;
    stateCheckTimer = 0.0f;
}

void ChaseState::onUpdate() {
    stateCheckTimer += engine::deltaTime();
    // The timer restarts from zero rather than carrying the excess over, so looks are at least
    // currentInterval apart, and at most one is made per frame.
    if (stateCheckTimer > currentInterval) {
        stateCheckTimer = 0.0f;
        check();
    }
}

void ChaseState::check() {
    switch (reach(*z)) {
    case Reach::attack: z->setState(attack.get()); break;
    case Reach::chase:
        // Once a look has confirmed the target, the next ones come at half
        // destinationUpdateInterval, whichever interval onEnter chose: with 1.0, every 0.5
        // seconds.
        currentInterval = z->destinationUpdateInterval * 0.5f;
        z->setDestination(z->target->position());
        break;
    case Reach::lost: z->setState(idle.get()); break;
    }
}

// Making its own position the destination stops the zombie where it stands, so it does not keep
// walking to the last target position in the next state.
void ChaseState::onExit() { z->setDestination(z->t().position()); }

// ---- attack ----

void AttackState::onEnter() { labelColor(*z, {1.0f, 0.0f, 0.0f, 1.0f}); }

// No attack starts in onEnter; the first one comes from here, after attackStep has measured the
// distance again.
void AttackState::onUpdate() { attackStep(*z, isAttacking, chase.get(), idle.get(), [this] { startAttack(); }); }

void AttackState::startAttack() {
    if (!z->target) {
        engine::logError("Null target slipped");
        return;
    }
    isAttacking = true;
    z->startRoutine(meleeAttack());
}

// Runs on the controller, so that onExit can stop it through z. isAttacking stays true from
// startAttack until the last line here, which is what keeps attackStep from starting a second
// swing.
engine::Routine AttackState::meleeAttack() {
    ZombieController& zombie = *z;
    zombie.setAnimBool("attacking");
    // One roll decides both whether a sound plays and which one. With 3 sounds, 49 plays index 49
    // % 3 = 1, while 50 and above stay silent.
    const std::int32_t r = engine::random().range(0, 100);
    if (r <= 49 && !zombie.attackSounds.empty()) {
        if (zombie.audioPlayer)
            zombie.audioPlayer->playOneShot(zombie.attackSounds[static_cast<std::size_t>(r) % zombie.attackSounds.size()]);
        zombie.SetSound('a', 1);
    }
    // Taken before the wait, so a target that moves during the wind-up does not change the
    // direction. Without a target it is the zero vector.
    const glm::vec3 direction = zombie.target ? zombie.target->position() - zombie.t().position() : glm::vec3(0.0f);
    co_await engine::seconds(zombie.attackAnimDamagePoint);
    zombie.checkForEnemy(direction);
    // Waits out the rest of the animation: with a duration of 1.5 and a damage point of 0.6, the
    // waits are 0.6 and 0.9 seconds.
    co_await engine::seconds(zombie.attackAnimDuration - zombie.attackAnimDamagePoint);
    isAttacking = false;
}

void AttackState::onExit() {
    // A stopped routine never reaches its own last line, so the flag is cleared here; left true,
    // it would block every attack after the next entry.
    isAttacking = false;
    z->stopAllRoutines();
}

// ---- stagger ----

void StuntState::onEnter() {
    z->setAnimBool("takingDamage");
    takeDamageTimer = 0.0f;
    z->SetSound('w', 0);
    if (z->audioPlayer) z->audioPlayer->stop();
}

void StuntState::onUpdate() {
    takeDamageTimer += engine::deltaTime();
    // Until the time is up the target is not looked at, so reach() can only give it up after the
    // stagger.
    if (takeDamageTimer < z->takeDmgStuntTime) return;
    switch (reach(*z)) {
    case Reach::attack: z->setState(attack.get()); break;
    case Reach::chase: z->setState(chase.get()); break;
    case Reach::lost: z->setState(idle.get()); break;
    }
}

// ---- tall attack ----

bool TallAttackState::isBigAttack(std::int32_t attacks, std::int32_t interval) {
    // The interval is tested first because a remainder by zero is undefined. With an interval of
    // 3, attacks 0, 1 and 2 are regular, 3 is big, then 6.
    return interval > 0 && attacks >= 1 && attacks % interval == 0;
}

// Falls off linearly and rounds up, so anyone inside the edge takes at least 1 when damage is
// positive. With radius 3 and damage 20, distance 1.5 gives 10, 2.9 gives 1 and 3 gives 0. The
// negated tests also turn a NaN into 0, and the cap comes before the cast because a float above
// 255 does not fit a byte.
std::uint8_t TallAttackState::areaDamage(float distance, float radius, std::int32_t damage) {
    if (!(radius > 0.0f)) return 0;
    const float scaled = std::ceil((1.0f - distance / radius) * static_cast<float>(damage));
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255 : static_cast<std::uint8_t>(scaled);
}

void TallAttackState::onEnter() {
    labelColor(*z, {1.0f, 0.0f, 0.0f, 1.0f});
    // The first pound starts on entry, without waiting for onUpdate to measure the distance.
    startAttack();
}

void TallAttackState::onUpdate() {
    attackStep(*z, isAttacking, chase.get(), idle.get(), [this] { startAttack(); });
}

void TallAttackState::startAttack() {
    if (!z->target) {
        engine::logError("Null target slipped");
        return;
    }
    // Decided before the count goes up, since isBigAttack numbers from 0. The count is not reset
    // on leaving the state, so the rhythm of big attacks carries on across chases.
    const bool big = isBigAttack(attacks, bigAttackInterval);
    attacks += 1;
    isAttacking = true;
    if (big)
        z->startRoutine(areaAttack(bigAttackAOE, bigAttackDamage, bigAttAnimDuration, bigAttAnimHitPoint, hugePoundSfx,
                                   "attackingBig"));
    else
        z->startRoutine(areaAttack(regularAttackAOE, regularAttackDamage, regAttAnimDuration, regAttAnimHitPoint,
                                   groundPoundSfx, "attacking"));
}

// One routine serves both pounds; startAttack passes in their numbers. The clip and the name are
// taken by value because a coroutine keeps its own copies of them, while references could outlive
// what startAttack passed.
engine::Routine TallAttackState::areaAttack(float radius, std::int32_t damage, float duration, float hitPoint,
                                            std::shared_ptr<const engine::AudioClip> impact, std::string animBool) {
    ZombieController& zombie = *z;
    zombie.setAnimBool(animBool);
    if (zombie.audioPlayer && zombieAttackSfx) zombie.audioPlayer->playOneShot(zombieAttackSfx);
    co_await engine::seconds(hitPoint);
    if (radius > 0.0f) {
        // The search is made at the hit point, not at the start, so players who have left the area
        // by then are spared.
        const int found = gather(zombie, radius, enemiesInRange);
        const glm::vec3 centre = attackCentre(zombie);
        for (int i = 0; i < found; ++i) {
            ZombiePrey* victim = playerOn(enemiesInRange[static_cast<std::size_t>(i)]);
            if (!victim) continue;
            // Infection does not weaken with distance. It also reaches a player whose collider
            // touches the sphere while the object's position lies at or beyond the radius, where
            // areaDamage gives 0.
            victim->GetInfected(clampToByte(zombie.infectionDeal));
            const float distance =
                glm::distance(centre, enemiesInRange[static_cast<std::size_t>(i)]->gameObject().transform().position());
            const std::uint8_t hurt = areaDamage(distance, radius, damage);
            if (hurt > 0) victim->takeDamage(hurt, false);
        }
    }
    // The impact is heard whether or not the pound reached anyone.
    if (zombie.audioPlayer && impact) zombie.audioPlayer->playOneShot(impact);
    co_await engine::seconds(duration - hitPoint);
    isAttacking = false;
}

void TallAttackState::onExit() {
    isAttacking = false;
    z->stopAllRoutines();
}

// ---- tall take-damage: roar and search ----

void TakeDamageTallState::onEnter() {
    z->checkTarget();
    if (z->_hasTarget) {
        z->setState(chase.get());
        return;
    }
    // The flag keeps a second hit during the roar from starting another search beside the running
    // one.
    if (!searching) startRoutine(search());
}

engine::Routine TakeDamageTallState::search() {
    ZombieController& zombie = *z;
    searching = true;
    if (zombie.audioPlayer && roarSfx) zombie.audioPlayer->playOneShot(roarSfx);
    zombie.setAnimBool("aggro");
    co_await engine::seconds(searchAnimDuration);
    // The look around comes only after the roar animation, and a radius of 0 or less finds nobody.
    const int found = searchRadius > 0.0f ? gather(zombie, searchRadius, overlapBuffer) : 0;
    for (int i = 0; i < found; ++i) {
        const engine::Collider* collider = overlapBuffer[static_cast<std::size_t>(i)];
        // Takes the first live player in the order the buffer holds them, which need not be the
        // nearest.
        if (!playerOn(collider)) continue;
        zombie.setTarget(&collider->gameObject().transform());
        break;
    }
    searching = false;
    // Reads _hasTarget rather than the search result, so a target gained some other way during the
    // roar also leads to a chase.
    zombie.setState(zombie._hasTarget ? chase.get() : idle.get());
}
