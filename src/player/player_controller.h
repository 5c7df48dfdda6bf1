// PlayerController: the networked player character's vital stats, armour, hits, infection, death,
// respawn and walking state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/items/item.h"
#include "engine/audio/audio.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"
#include "net/network_view.h"
#include "player/character_parts.h"
#include "data/damageable.h"
#include "world/zombie_controller.h"

class AnimationManager;
class ClothingManager;
class LowHealthSFX;
class PlayerCanvas;

using PlayerDeathHandler = engine::Event<>;
using InfectionHandler = engine::Event<>;

// Every device holds one copy of each player's character. The own copy (whose network view this
// device owns) keeps the stats, drains hunger and thirst, takes damage through its armour, dies and
// saves itself; the other copies only replay its calls: blood on hits, death, respawn and the
// walking state. Remote copies never learn the stats.
//
// Calls, on the character's network view:
//   "takeDamageRpc" (byte amount, bool ignoreArmor)  others         every live copy bleeds; the own
//                                                                    copy also loses health
//   "GetInfectedRpc" (byte amount)                   all            the own copy's infection falls;
//                                                                    only the master sends it
//   "DieRpc" ()                                      others, kept   the other copies show the death
//   "SpawnRpc" ()                                    others, kept   the other copies show it again
//   "setWalkingState" (int state)                    others, kept   footsteps and legs
// The three kept calls are buffered so that a player who joins later ends with the present state;
// each replaces its sender's earlier one in the room's buffer, so the buffer keeps the latest of
// each in the order they were sent. Only the character's owner may send them.
class PlayerController : public engine::Component, public net::RpcHandlers, public ZombiePrey {
public:
    engine::Ref<net::NetworkView> pv;
    engine::Ref<engine::Text> usernameText;  // the name tag; the first text among the children when unset
    engine::Ref<engine::GameObject> fpsCamera;  // the object of the first camera among the children
    engine::Ref<engine::GameObject> tpsCamera;
    engine::Ref<engine::GameObject> fpsController;  // the object that carries the FirstPersonController
    engine::Ref<FirstPersonController> fpsControllerComponent;
    engine::Ref<engine::AudioSource> feetAudio;
    std::shared_ptr<const engine::AudioClip> walkingSound;
    std::shared_ptr<const engine::AudioClip> runningSound;
    bool alive = false;  // this copy counts as alive: hits and blood apply only while it is set
    engine::Ref<AnimationManager> animationManager;
    engine::Ref<PlayerCanvas> playerCanvas;
    engine::Ref<ClothingManager> clothingManager;
    bool initOk = true;  // cleared when a required reference is missing at creation
    WalkingState lastWalkingState = WalkingState::standing;
    WalkingState walkingState = WalkingState::standing;
    std::int32_t health = 100;  // 0..100
    float hunger = 100.0f;      // 0..100, all three good when high
    float thirst = 100.0f;
    float infection = 100.0f;   // 100 is healthy; it counts down as the character becomes infected
    std::int32_t armor = 0;     // the summed armour of worn clothing; not clamped
    // Set in points per minute; from creation on they hold points per second.
    float hungerLoss = 0.0f;
    float thirstLoss = 0.0f;
    float healthLossInterval = 5.0f;  // seconds between two starvation hits
    engine::Ref<LowHealthSFX> lowHealthSound;
    float secondTimer = 0.0f;  // frame time toward the next once-per-second drain
    float starveTimer = 0.0f;  // frame time while a stat is at 0; kept when the stats recover
    PlayerDeathHandler OnDeath;      // own copy
    InfectionHandler OnInfection;    // own copy
    std::string starvingText = "You are starving!";
    std::string dehydratedText = "You are dehydrated!";

    PlayerController();

    // A hit: applied here at once (a hit of 255 counts as 254 on this device) and sent unchanged
    // to the other devices. With ignoreArmor the armour does not soften it.
    void takeDamage(std::uint8_t amount, bool ignoreArmor) override;
    // A bite: sent to every device; the own copy's infection falls by `amount`.
    void GetInfected(std::uint8_t amount) override;
    bool isAlive() const override { return alive; }
    // Health clamped to 0..100, the bar, the blood overlay and the heartbeat follow; 0 kills the
    // character (once: setting 0 again while dead does nothing); above 0 it counts as alive.
    void setHealth(std::int32_t value);
    // Each clamps to 0..100 and shows its bar. Hunger and thirst warn once on falling to 15 or
    // below from above 15.
    void SetHunger(float value);
    void SetThirst(float value);
    void SetInfection(float value);
    void SetArmor(std::int32_t value);
    // Footsteps and leg animation for a WalkingState number; other numbers change nothing else.
    void setWalkingState(std::int32_t state);
    // On every save of the own copy: stats, position and Euler rotation into the current profile.
    void savePlayerData();

    // The hit as the devices receive it (also the local part of takeDamage).
    void takeDamageRpc(std::uint8_t amount, bool ignoreArmor);
    // Obeyed only from the master, whose zombies bite.
    void GetInfectedRpc(std::uint8_t amount, const net::RpcInfo& info);

    // Damage after armour: each armour point takes away half a percent, truncated, kept within
    // 0..255 whatever the armour.
    static std::uint8_t damageAfterArmor(std::uint8_t amount, std::int32_t armor);

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    void die();
    // Takes a body from the ragdoll pool, dresses it and lets it fall; throws when it cannot.
    void spawnRagdoll();
    void DieRpc(const net::RpcInfo& info);
    void SpawnRpc(const net::RpcInfo& info);
    void setWalkingStateRpc(std::int32_t state, const net::RpcInfo& info);
    void syncWalkingState();
    void statTick();
    // Clamps a float stat and switches its status icon, shown while the stat is at 0.
    void clampStat(float& value, EffectType type);
    void setFootsteps(const std::shared_ptr<const engine::AudioClip>& clip);
    bool own() const { return own_; }

    bool own_ = false;   // this device owns the copy; known from creation on
    bool dead_ = false;  // died and not yet healed; guards against dying twice
};
