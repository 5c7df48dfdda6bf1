// ZombieController: the body and driver of one networked zombie; zombieNetworkManager, its identity
// in the world; DummyScript, the training dummy; and ZombieState, the base of the zombie's states.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "data/damageable.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/layers.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/object.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/ui/graphic.h"
#include "net/network_view.h"

class ZombieController;

enum class ZombieType : std::int32_t { regular = 0, tall = 1 };

// (slot in its zone, zombie type as a byte): raised once when the zombie dies.
using ZombieDeathHandler = engine::Event<std::uint8_t, std::uint8_t>;

// What a zombie asks of a player it hunts. The player's character implements it; the world layer
// sits below the player layer and reaches the character only through this.
class ZombiePrey : public IDamageable {
public:
    virtual bool isAlive() const = 0;
    virtual void GetInfected(std::uint8_t amount) = 0;
};

// The prey on the object of `object`, or null; only a live one when `aliveOnly`.
ZombiePrey* preyOn(const engine::GameObject& object, bool aliveOnly = true);
// A tuning value as the byte that travels: kept within 0..255.
std::uint8_t clampToByte(std::int32_t value);

// One state of the zombie's state machine: a component on the zombie object or a child. The
// controller runs the current state on the owner's copy only.
class ZombieState : public engine::Component {
public:
    std::string stateName;
    engine::Ref<ZombieController> z;  // found on this object or a parent at creation

    virtual void onUpdate() {}
    virtual void Initialize() {}
    virtual void onEnter() {}
    virtual void onExit() {}

protected:
    void awake() override;
};

// The identity of a zombie in the world: its slot, its zone and its attire, on every device.
//
//   "setIndexRpc" (int slot, int zone, int attire)   others, kept   the master, right after it
//                                                                   made the zombie; the other
//                                                                   devices register it in its zone
class zombieNetworkManager : public engine::Component, public net::RpcHandlers {
public:
    engine::Ref<net::NetworkView> view;
    std::int32_t indexInZone = -1;
    std::int32_t zoneIndex = -1;
    engine::Ref<engine::Renderer> rend;  // the body; material slot 1 shows the attire
    std::int32_t attireIndex = 0;
    std::vector<std::shared_ptr<engine::Material>> materials;

    zombieNetworkManager();

    // Master: applies the identity here, then sends it to the other devices, buffered.
    void setIndex(std::int32_t slot, std::int32_t zone, std::int32_t attire);
    // Puts the zone's attire into the body's material slot 1; a body without that slot, or an
    // attire the zone does not have, keeps its materials.
    void setAttireRpc();

protected:
    void awake() override;

private:
    // Checks the slot, zone and attire against the zones here; a bad one is logged and ignored.
    void apply(std::int32_t slot, std::int32_t zone, std::int32_t attire);
    void setIndexRpc(std::int32_t slot, std::int32_t zone, std::int32_t attire, const net::RpcInfo& info);
};

// A zombie is a room object: the master's copy is the owner and runs the state machine, steers the
// agent and attacks; every copy takes hits, bleeds, plays the hit animation and dies.
//
// Calls, on the zombie's network view:
//   "takeDamageRpc" (byte damage, bool stun)   all        any device that hits the zombie; not
//                                                          kept, so the buffer does not grow per hit;
//                                                          each player's hits are bounded
//                                                          (ZombieZonesManager::admitHit)
//   "syncHealthRpc" (float health)             others,    the master after every hit it applies:
//                                              kept       one replacing call, so a late joiner
//                                                          starts with the present health
//   "SetSoundRpc" (byte code, byte on)         others     the master: 'a' attack, 'w' walk; on 0
//                                                          stops the source
// The last two are obeyed only from the master.
class ZombieController : public engine::Component, public net::RpcHandlers, public IDamageable {
public:
    engine::Ref<ZombieState> currentState;
    engine::Ref<zombieNetworkManager> networkManager;
    engine::Ref<net::NetworkView> view;
    engine::Ref<engine::NavMeshAgent> _agent;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::AudioSource> audioPlayer;
    std::vector<std::string> _animBools;  // every bool parameter of the animator
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Component> plrTarget;  // the prey on the target's object
    bool _hasTarget = false;
    float attackDistance = 1.6f;  // metres; the agent stops at half of it
    float aggroDistance = 30.0f;
    std::int32_t attackDamage = 15;
    std::int32_t infectionDeal = 5;
    float attackRange = 2.0f;
    float attackAnimDuration = 1.2f;
    float attackAnimDamagePoint = 0.5f;
    float destinationUpdateInterval = 1.0f;
    float potatoModeDestUpdInterval = 2.0f;
    engine::LayerMask _attackLayer;
    engine::Ref<engine::Transform> _attackPoint;
    float takeDmgStuntTime = 0.8f;
    std::vector<std::shared_ptr<const engine::AudioClip>> attackSounds;
    std::shared_ptr<const engine::AudioClip> walkSound;
    ZombieType type = ZombieType::regular;
    bool resistsStun = false;
    float health = 100.0f;
    float speed = 2.5f;
    ZombieDeathHandler onDeath;
    float _distance = 0.0f;
    engine::Ref<engine::Text> stateDisplay;
    engine::Ref<ZombieState> defaultState;
    engine::Ref<ZombieState> alertState;
    engine::Ref<ZombieState> stunState;
    engine::Ref<ZombieState> takeDamageState;  // optional
    bool alive = true;
    // Cleared by DieNoDrop before the death event: loot subscribers drop nothing then.
    bool dropLoot = true;

    ZombieController();

    // Any device: sends the hit to every copy (this one at once).
    void takeDamage(std::uint8_t damage, bool stun) override;
    void takeDamageRpc(std::uint8_t damage, bool stun);
    // Once: alive is cleared, the states and routines stop, and onDeath is raised.
    void die();
    // The same without loot.
    void DieNoDrop();
    void setTarget(engine::Transform* t);
    void checkTarget();
    // Owner only.
    void setState(ZombieState* s);
    void setDestination(glm::vec3 p);
    void setAnimBool(const std::string& a);
    void setAnimBool(const std::string& a, const std::string& b);
    // Sends the sound to the other devices; the owner plays its own.
    void SetSound(char code, std::uint8_t on);
    // Owner: the melee ray from the attack point; a live player hit is infected, then damaged.
    void checkForEnemy(glm::vec3 direction);
    // Owner: a zombie off the navigation mesh is set on the ground below it, or dies.
    void checkSpawn();

    bool mine() const { return view && view->isMine(); }
    ZombiePrey* prey() const;
    engine::Transform& t() const { return transform(); }

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    // A hit from the network: taken while its sender's allowance lasts.
    void takeDamageFrom(std::uint8_t damage, bool stun, const net::RpcInfo& info);
    void SetSoundRpc(std::uint8_t code, std::uint8_t on, const net::RpcInfo& info);
    void syncHealthRpc(float value, const net::RpcInfo& info);
    void dieOnce();

    bool stateMissingLogged_ = false;  // the missing state was logged; again only after a state was set
};

// A training dummy: a hit of at least hitTreshold plays "GetHit".
class DummyScript : public engine::Component {
public:
    engine::Ref<engine::Animator> anim;
    std::int32_t hitTreshold = 10;

    void takeDamage(std::int32_t damage, bool flag);
};
