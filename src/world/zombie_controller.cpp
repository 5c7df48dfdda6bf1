// The zombie's body, identity and the training dummy: see zombie_controller.h.
#include "world/zombie_controller.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "net/client.h"
#include "net/senders.h"
#include "world/effects.h"
#include "world/zombie_zones.h"

namespace {

constexpr std::uint8_t kNoSlot = 255;  // the death event's slot of a zombie without one
// The ray starts half a metre above the pivot, so a zombie sunk slightly into the floor still
// finds the surface; it reaches 49.5 m below the pivot.
constexpr float kSpawnRayLift = 0.5f;
constexpr float kSpawnRayLength = 50.0f;

}  // namespace

ZombiePrey* preyOn(const engine::GameObject& object, bool aliveOnly) {
    ZombiePrey* prey = object.getComponent<ZombiePrey>();
    if (prey && aliveOnly && !prey->isAlive()) return nullptr;
    return prey;
}

std::uint8_t clampToByte(std::int32_t value) {
    // Clamping comes before the cast because a bare cast wraps: 300 would travel as 44 instead of
    // 255, and -5 as 251 instead of 0.
    return static_cast<std::uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

void ZombieState::awake() {
    // The controller is looked up before Initialize, so a state's override can already use z.
    z = gameObject().getComponentInParent<ZombieController>(true);
    Initialize();
}

// ---- zombieNetworkManager ----

zombieNetworkManager::zombieNetworkManager() { registerRpc("setIndexRpc", &zombieNetworkManager::setIndexRpc); }

void zombieNetworkManager::awake() { view = gameObject().getComponent<net::NetworkView>(); }

void zombieNetworkManager::setIndex(std::int32_t slot, std::int32_t zone, std::int32_t attire) {
    apply(slot, zone, attire);
    if (view)
        view->rpc("setIndexRpc", net::RpcTarget::OthersBuffered,
                  {engine::Value(slot), engine::Value(zone), engine::Value(attire)});
}

void zombieNetworkManager::setIndexRpc(std::int32_t slot, std::int32_t zone, std::int32_t attire,
                                       const net::RpcInfo& info) {
    if (!sentByMaster(info, "setIndexRpc")) return;
    apply(slot, zone, attire);
}

void zombieNetworkManager::apply(std::int32_t slot, std::int32_t zone, std::int32_t attire) {
    ZombieZonesManager* zones = ZombieZonesManager::instance->get();
    if (!zones) {
        engine::logError("invalid zone, restart the world");
        return;
    }
    zombieSpawnZone* home = zones->zoneAt(zone);
    const std::size_t attires = home && home->zone ? home->zone->zombieAttires.size() : 0;
    // With three attires, 0 to 2 pass and 3 is refused. An unknown zone also counts zero attires
    // and falls through to setZombieIndex; a known zone without attires accepts any number, and
    // the body then keeps its materials.
    if (home && (attire < 0 || static_cast<std::size_t>(attire) >= attires) && attires != 0) {
        engine::logError("Zombie attire " + std::to_string(attire) + " is not one of zone " + std::to_string(zone) +
                         "'s; ignored");
        return;
    }
    // The fields below are written only after the zone has registered the zombie, so a refused one
    // keeps the indices it had, at first -1, which dieOnce reports as kNoSlot.
    if (!zones->setZombieIndex(gameObject(), slot, zone)) return;
    indexInZone = slot;
    zoneIndex = zone;
    attireIndex = attire;
    setAttireRpc();
}

void zombieNetworkManager::setAttireRpc() {
    if (!rend) return;
    ZombieZonesManager* zones = ZombieZonesManager::instance->get();
    std::shared_ptr<engine::Material> attire = zones ? zones->GetMaterialFromZone(zoneIndex, attireIndex) : nullptr;
    // The whole list is copied, slot 1 exchanged and the list set back, so the body's other
    // materials stay as they are.
    materials = rend->sharedMaterials();
    if (!attire || materials.size() < 2) return;  // nothing to wear, or no slot to wear it in
    materials[1] = std::move(attire);
    rend->setSharedMaterials(materials);
}

// ---- ZombieController ----

ZombieController::ZombieController() {
    registerRpc("takeDamageRpc", &ZombieController::takeDamageFrom);
    registerRpc("syncHealthRpc", &ZombieController::syncHealthRpc);
    registerRpc("SetSoundRpc", &ZombieController::SetSoundRpc);
}

void ZombieController::awake() {
    // The names are gathered once here because setAnimBool has to clear every bool parameter
    // before it sets one.
    if (_animator)
        for (const engine::AnimatorParameter& p : _animator->parameters())
            if (p.type == engine::AnimatorParameterType::Bool) _animBools.push_back(p.name);
    engine::GameObject& self = gameObject();
    _agent = self.getComponent<engine::NavMeshAgent>();
    if (_agent) {
        _agent->setSpeed(speed);
        // Half the attack distance, 0.8 m by default, brings the agent well inside striking range
        // instead of halting it right at the edge.
        _agent->setStoppingDistance(attackDistance * 0.5f);
    }
    view = self.getComponent<net::NetworkView>();
    networkManager = self.getComponent<zombieNetworkManager>();
}

void ZombieController::start() {
    if (!mine()) {
        // The owner steers; here the replicated pose moves the copy, and an agent would fight it.
        if (_agent) _agent->setEnabled(false);
        return;
    }
    // This may kill a zombie that has no usable ground, so it runs before the first state and
    // alive is tested afterwards.
    checkSpawn();
    if (alive) setState(defaultState.get());
}

void ZombieController::update() {
    if (!alive || !mine()) return;
    if (ZombieState* state = currentState.get()) {
        state->onUpdate();
        return;
    }
    // Logged once: while the owner cannot enter a state (its scene going away) this comes every frame.
    if (!stateMissingLogged_) engine::logError("zombie has no state error!");
    stateMissingLogged_ = true;
    // A successful setState clears the logged flag, so a state lost again later is reported again;
    // if it fails, the flag stays set and the next frame retries silently.
    setState(defaultState.get());
}

ZombiePrey* ZombieController::prey() const {
    engine::Component* c = plrTarget.get();
    // ZombiePrey is an interface and not a component, so plrTarget holds the component side and
    // this cast crosses back to the prey side.
    return c ? dynamic_cast<ZombiePrey*>(c) : nullptr;
}

void ZombieController::takeDamage(std::uint8_t damage, bool stun) {
    // In a room the call also reaches this copy, so the hit must not be applied directly as well
    // or it would count twice here.
    if (view && net::Client::current().inRoom())
        view->rpc("takeDamageRpc", net::RpcTarget::All, {engine::Value(damage), engine::Value(stun)});
    else
        takeDamageRpc(damage, stun);
}

void ZombieController::takeDamageFrom(std::uint8_t damage, bool stun, const net::RpcInfo& info) {
    // Every copy checks the sender's allowance for itself; without a zones manager all hits are
    // taken.
    if (ZombieZonesManager* zones = ZombieZonesManager::instance->get(); zones && !zones->admitHit(info.sender.actorNumber))
        return;
    takeDamageRpc(damage, stun);
}

void ZombieController::takeDamageRpc(std::uint8_t damage, bool stun) {
    if (!alive) return;
    health -= static_cast<float>(damage);
    if (ParticleManager* particles = ParticleManager::instance->get()) particles->SplatBlood(transform());
    // The master's health is the one that counts: it replaces its earlier word in the room's buffer.
    if (mine() && view && net::Client::current().inRoom())
        view->rpcReplacingBuffered("syncHealthRpc", net::RpcTarget::OthersBuffered, {engine::Value(health)});
    if (health <= 0.0f) {
        die();
        return;
    }
    // On copies that are not the owner's setState does nothing, so there a surviving zombie shows
    // only the blood and the hit animation. A zombie that already has a target is not pulled into
    // takeDamageState; only a stun interrupts its hunt.
    if (stun && !resistsStun) setState(stunState.get());
    else if (takeDamageState && !_hasTarget) setState(takeDamageState.get());
    if (_animator) _animator->play("HeadTakeDamage");
}

void ZombieController::syncHealthRpc(float value, const net::RpcInfo& info) {
    if (!sentByMaster(info, "syncHealthRpc")) return;
    // A NaN would pass every later check: it is never <= 0, and subtracting damage leaves it NaN,
    // so the zombie could not die.
    if (!std::isfinite(value)) {
        engine::logError("Refused a zombie health that is not a number");
        return;
    }
    if (!alive) return;
    health = value;
    if (health <= 0.0f) die();
}

void ZombieController::die() { dieOnce(); }

void ZombieController::DieNoDrop() {
    if (!alive) return;
    // Must be cleared before dieOnce, because the death event is raised inside it and its
    // subscribers read the flag then.
    dropLoot = false;
    dieOnce();
}

void ZombieController::dieOnce() {
    if (!alive) return;
    // Cleared first, so a second die from a subscriber or a later hit returns at once, and
    // setState refuses any new state from here on.
    alive = false;
    // A dead zombie thinks no more: its attacks, and the search that runs on a state, end here.
    stopAllRoutines();
    // Routines belong to the component that started them, so stopping the controller's own does
    // not end those of the states, which are stopped one by one.
    for (ZombieState* state : gameObject().getComponentsInChildren<ZombieState>(true)) state->stopAllRoutines();
    if (_agent && _agent->isActiveAndEnabled() && _agent->isOnNavMesh()) _agent->resetPath();
    if (onDeath.hasSubscribers()) {
        const std::int32_t slot = networkManager ? networkManager->indexInZone : -1;
        // The slot travels as a byte with 255 reserved for "none": 254 is passed on, while -1 and
        // anything from 255 up become kNoSlot.
        onDeath.raise(slot >= 0 && slot < 255 ? static_cast<std::uint8_t>(slot) : kNoSlot,
                      static_cast<std::uint8_t>(type));
    }
}

void ZombieController::setTarget(engine::Transform* t) {
    if (!t) return;
    _hasTarget = true;
    target = t;
    engine::Component* found = nullptr;
    // Dead prey is accepted here and left to checkTarget to drop; a target that is no prey leaves
    // plrTarget null.
    if (ZombiePrey* p = preyOn(t->gameObject(), false)) found = dynamic_cast<engine::Component*>(p);
    plrTarget = found;
    // Only an idle zombie is alerted; one already in another state just gets the new target.
    if (currentState && currentState == defaultState.get()) setState(alertState.get());
}

void ZombieController::checkTarget() {
    if (!target) {
        _hasTarget = false;
        return;
    }
    // setTarget fills plrTarget only from a ZombiePrey, so the cast in prey() succeeds here. A
    // target without prey is kept, since nothing can report it dead.
    if (plrTarget && !prey()->isAlive()) {
        _hasTarget = false;
        target = nullptr;
        plrTarget = nullptr;
    }
}

void ZombieController::setState(ZombieState* s) {
    if (!mine() || !alive || !s) return;
    // The old state exits before the new one enters. Passing the current state again is not
    // filtered out: it exits and re-enters, so another stun restarts the stun.
    if (ZombieState* old = currentState.get()) old->onExit();
    currentState = s;
    stateMissingLogged_ = false;
    s->onEnter();
    if (stateDisplay) stateDisplay->setText(s->stateName);
}

void ZombieController::setDestination(glm::vec3 p) {
    if (!mine() || !_agent) return;
    const glm::vec3 d = p - _agent->destination();
    // The threshold is a squared length, so points within 0.01 mm of the present destination are
    // ignored and a state may call this every frame without a new path request.
    if (glm::dot(d, d) < 1e-10f) return;
    _agent->setDestination(p);
}

void ZombieController::setAnimBool(const std::string& a) {
    if (!_animator) return;
    for (const std::string& name : _animBools) _animator->setBool(name, false);
    _animator->setBool(a, true);
}

void ZombieController::setAnimBool(const std::string& a, const std::string& b) {
    // The first call clears every bool, so the second one can only be set after it.
    setAnimBool(a);
    if (_animator) _animator->setBool(b, true);
}

void ZombieController::SetSound(char code, std::uint8_t on) {
    if (view && net::Client::current().inRoom())
        view->rpc("SetSoundRpc", net::RpcTarget::Others,
                  {engine::Value(static_cast<std::uint8_t>(code)), engine::Value(on)});
}

void ZombieController::SetSoundRpc(std::uint8_t code, std::uint8_t on, const net::RpcInfo& info) {
    if (!sentByMaster(info, "SetSoundRpc") || !audioPlayer) return;
    // Zero stops the source whatever the code; an unknown code with a nonzero value does nothing.
    if (on == 0) {
        audioPlayer->stop();
        return;
    }
    if (code == 'a') {
        if (attackSounds.empty()) return;
        const auto k = engine::random().range(0, static_cast<std::int32_t>(attackSounds.size()));
        audioPlayer->playOneShot(attackSounds[static_cast<std::size_t>(k)]);
    } else if (code == 'w') {
        audioPlayer->clip = walkSound;
        audioPlayer->play();
    }
}

void ZombieController::checkForEnemy(glm::vec3 direction) {
    if (!mine() || !alive) return;
    const glm::vec3 origin = _attackPoint ? _attackPoint->position() : transform().position();
    engine::RaycastHit hit;
    if (!engine::physics().raycast(origin, direction, hit, attackRange, _attackLayer)) return;
    // The ray may strike a collider on a limb, so the tag and the prey are looked up on the root
    // object.
    if (!hit.root || hit.root->tag() != "Player") return;
    ZombiePrey* victim = preyOn(*hit.root);
    if (!victim) return;
    // The prey was checked alive just above; infecting first means the infection lands before this
    // blow can kill.
    victim->GetInfected(clampToByte(infectionDeal));
    victim->takeDamage(clampToByte(attackDamage), false);
}

void ZombieController::checkSpawn() {
    if (!mine() || !_agent || !_agent->isActiveAndEnabled()) return;
    if (_agent->isOnNavMesh()) return;
    engine::RaycastHit hit;
    const glm::vec3 from = transform().position() + glm::vec3(0.0f, kSpawnRayLift, 0.0f);
    // Triggers are ignored, so a trigger volume below the zombie is not mistaken for ground.
    const bool ground = engine::physics().raycast(from, glm::vec3(0.0f, -1.0f, 0.0f), hit, kSpawnRayLength,
                                                  engine::kDefaultRaycastLayers, engine::QueryTriggers::Ignore);
    if (ground) {
        transform().setPosition(hit.point);
        _agent->warp(hit.point);
    }
    // The mesh is tested again after the warp, because ground that was found may still have no
    // navigation mesh, and a zombie there could not walk.
    if (!ground || !_agent->isOnNavMesh()) die();
}

// ---- DummyScript ----

void DummyScript::takeDamage(std::int32_t damage, bool) {
    // The dummy keeps no health, so hits do not add up: with the default of 10, a hit of 9 never
    // shows, however often it is repeated.
    if (damage >= hitTreshold && anim) anim->play("GetHit");
}
