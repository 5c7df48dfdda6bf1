// PlayerController: see player_controller.h.
#include "player/player_controller.h"

#include <cmath>
#include <stdexcept>

#include "data/game_settings.h"
#include "data/save/player_profile.h"
#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/render/renderers.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/rich_text.h"
#include "engine/world.h"
#include "net/senders.h"
#include "player/animation_manager.h"
#include "player/clothing.h"
#include "player/hud.h"
#include "player/inventory.h"
#include "player/low_health_sfx.h"
#include "player/room_hooks.h"
#include "player/save_load_manager.h"
#include "world/effects.h"
#include "world/spawn_points.h"

namespace {

constexpr float kWarningLevel = 15.0f;  // hunger or thirst at or below this warns once
constexpr std::int32_t kHeartbeatHealth = 30;  // the heartbeat and the blood overlay start here

}  // namespace

// The names must match the strings used when sending. "setWalkingState" is bound to the handler
// that checks the sender, not to the local method of that name.
PlayerController::PlayerController() {
    registerRpc("takeDamageRpc", &PlayerController::takeDamageRpc);
    registerRpc("GetInfectedRpc", &PlayerController::GetInfectedRpc);
    registerRpc("DieRpc", &PlayerController::DieRpc);
    registerRpc("SpawnRpc", &PlayerController::SpawnRpc);
    registerRpc("setWalkingState", &PlayerController::setWalkingStateRpc);
}

void PlayerController::awake() {
    engine::GameObject& self = gameObject();
    pv = self.getComponent<net::NetworkView>();
    if (auto* camera = self.getComponentInChildren<engine::Camera>(true)) fpsCamera = &camera->gameObject();
    fpsControllerComponent = self.getComponentInChildren<FirstPersonController>(true);
    if (fpsControllerComponent) fpsController = &fpsControllerComponent->gameObject();
    playerCanvas = self.world().findObjectOfType<PlayerCanvas>();
    animationManager = self.getComponent<AnimationManager>();
    clothingManager = self.getComponent<ClothingManager>();
    if (!usernameText) usernameText = self.getComponentInChildren<engine::Text>(true);

    // One missing part is enough to make start give up. The clothing manager is not in this list,
    // so its users test it themselves.
    const bool found[] = {bool(pv), bool(fpsCamera), bool(fpsController), bool(usernameText), bool(playerCanvas),
                          bool(animationManager)};
    for (bool ok : found) {
        if (ok) continue;
        engine::logError("Variable/s not assigned in playerController!");
        initOk = false;
    }
    own_ = pv && pv->isMine();
    // The losses are set per minute and statTick applies them once a second: 3 becomes 0.05 per
    // tick. The fields are changed in place, so this may run only once per character.
    hungerLoss /= 60.0f;
    thirstLoss /= 60.0f;
}

void PlayerController::start() {
    if (!initOk) {
        engine::logInfo("bad initialization");
        return;
    }
    engine::World& world = gameObject().world();
    if (own() && InventoryManager::instance->get()) {
        PlayerCanvas& canvas = *playerCanvas;
        OnDeath.add(canvas, [&canvas] { canvas.ShowDeathScreen(); });
        OnDeath.add([] {  // closeInventoryOnDeath
            if (InventoryManager* inventory = InventoryManager::instance->get()) inventory->setInventoryActive(false);
        });
    }
    alive = true;
    if (own()) {
        // The name label is for other players; the own copy does without it.
        world.destroy(usernameText->gameObject());
        // Each save asks the character for its current state through this handler, so the profile
        // need not be kept up to date in between.
        if (SaveLoadManager* keeper = SaveLoadManager::instance->get())
            keeper->onDataSave.add(*this, [this] { savePlayerData(); });
        RoomHooks::current->registerLocalPlayer(*this);
        for (const engine::Ref<engine::GameObject>& camera : {fpsCamera, tpsCamera})
            if (camera)
                if (auto* c = camera->getComponent<engine::Camera>()) c->farClipPlane = static_cast<float>(*GameSettings::drawDistance);
        // Everything below turns the object into a remote copy and must not run on the own one.
        return;
    }
    // A remote copy loses its cameras, movement controller, effects, guns and listener, so that
    // only the own character controls what this device sees and hears.
    for (const engine::Ref<engine::GameObject>& part : {fpsCamera, tpsCamera, fpsController})
        if (part) world.destroy(*part);
    if (auto* effects = gameObject().getComponent<EffectManager>()) world.destroy(*effects);
    if (auto* guns = gameObject().getComponent<GunsManager>()) world.destroy(*guns);
    if (auto* listener = gameObject().getComponentInChildren<engine::AudioListener>(true)) world.destroy(listener->gameObject());
    // The nickname is text chosen by another player; escaping shows any markup in it as plain
    // characters.
    if (usernameText)
        if (std::optional<net::Player> owner = pv->owner()) usernameText->setText(engine::escapeRichText(owner->nickName));
    gameObject().setLayer(0);  // "Default"
}

void PlayerController::update() {
    // Only the own copy has a movement controller to follow (a remote copy's is removed as it
    // starts, at the end of that frame).
    if (!own()) return;
    syncWalkingState();
    statTick();
}

// Sends only changes: setWalkingState stores the state in `lastWalkingState`, so the next frame
// compares equal. The call replaces the earlier one in the buffer, and a late joiner gets just the
// latest state.
void PlayerController::syncWalkingState() {
    const FirstPersonController* controller = fpsControllerComponent.get();
    if (!controller || controller->walkingState == lastWalkingState) return;
    setWalkingState(static_cast<std::int32_t>(controller->walkingState));
    pv->rpcReplacingBuffered("setWalkingState", net::RpcTarget::OthersBuffered,
                             {engine::Value(static_cast<std::int32_t>(controller->walkingState))});
}

void PlayerController::statTick() {
    const float dt = engine::deltaTime();
    secondTimer += dt;
    // All three stats count down towards zero, infection too, where 0 is the worst value. One
    // empty stat is enough to cost health, and several together cost no more.
    if (hunger <= 0.0f || thirst <= 0.0f || infection <= 0.0f) {
        starveTimer += dt;
        if (starveTimer >= healthLossInterval) {
            // Hunger is no blow, so armor does not soften it.
            takeDamage(10, true);
            starveTimer = 0.0f;
        }
    }
    if (secondTimer >= 1.0f) {
        // Subtracting keeps the remainder: a timer at 1.02 goes on from 0.02, so the loss does not
        // drift with the frame rate.
        secondTimer -= 1.0f;
        SetHunger(hunger - hungerLoss);
        SetThirst(thirst - thirstLoss);
    }
}

// Each point of armor takes off half a percent, and the result is cut to a whole number: 15 damage
// at armor 50 gives 75 * 15 * 0.01 = 11.25, so 11. Armor 100 halves the damage, and 200 or more
// stops it.
std::uint8_t PlayerController::damageAfterArmor(std::uint8_t amount, std::int32_t armor) {
    // Single precision, as the game's numbers have always been computed.
    const float softened = (100.0f - static_cast<float>(armor) * 0.5f) * static_cast<float>(amount) * 0.01f;
    const float whole = std::trunc(softened);
    if (!(whole > 0.0f)) return 0;
    // Negative armor raises the damage, and a float beyond 255 must not be cast to a byte.
    if (whole >= 255.0f) return 255;
    return static_cast<std::uint8_t>(whole);
}

// Can be called on any copy: this one runs the handler directly and the others get it over the
// network, so the owner's copy takes part whoever calls.
void PlayerController::takeDamage(std::uint8_t amount, bool ignoreArmor) {
    takeDamageRpc(amount == 255 ? 254 : amount, ignoreArmor);
    if (pv) pv->rpc("takeDamageRpc", net::RpcTarget::Others, {engine::Value(amount), engine::Value(ignoreArmor)});
}

void PlayerController::takeDamageRpc(std::uint8_t amount, bool ignoreArmor) {
    // From death until the respawn `alive` is false although health is already back at 100, so
    // hits in between do nothing.
    if (!alive) return;
    // Health and armor are worked out on the owner's copy alone; the others just show the blood.
    if (own()) {
        if (!ignoreArmor) amount = damageAfterArmor(amount, armor);
        // The difference is a signed int and may fall below zero: 5 - 10 gives -5, which setHealth
        // turns into 0 and a death.
        setHealth(health - amount);
        if (PlayerCanvas* canvas = PlayerCanvas::instance->get()) canvas->TakeDamageScreen();
        if (animationManager) animationManager->playCameraEffect("TakeDamage");
    }
    if (ParticleManager* particles = ParticleManager::instance->get()) particles->SplatBlood(transform());
}

void PlayerController::GetInfected(std::uint8_t amount) {
    if (pv) pv->rpc("GetInfectedRpc", net::RpcTarget::All, {engine::Value(amount)});
}

void PlayerController::GetInfectedRpc(std::uint8_t amount, const net::RpcInfo& info) {
    // Every copy receives the call, but only the owner's acts on it, and only when the master sent
    // it.
    if (!sentByMaster(info, "GetInfectedRpc") || !own()) return;
    OnInfection.raise();
    SetInfection(infection - static_cast<float>(amount));
}

// Every health change goes through here, which keeps 0..100, the bar, the blood overlay and the
// heartbeat in step and starts the death at 0. A value above 0 also marks the character alive,
// which die has to undo.
void PlayerController::setHealth(std::int32_t value) {
    health = value > 100 ? 100 : (value < 0 ? 0 : value);
    if (playerCanvas) playerCanvas->updateHealth(health, 100);
    PlayerCanvas* canvas = PlayerCanvas::instance->get();
    if (health > kHeartbeatHealth) {
        if (lowHealthSound) lowHealthSound->EnableEffect(false, health);
        if (canvas) canvas->targetBloodAlpha = 0.0f;
    } else {
        // The overlay follows the same line as the heartbeat: 0.05 at health 30, 1.0 at health 10.
        if (canvas) canvas->targetBloodAlpha = (147.5f - 4.75f * static_cast<float>(health)) / 100.0f;
        if (lowHealthSound) lowHealthSound->EnableEffect(true, health);
    }
    if (health <= 0) {
        // Without `dead_`, a second zero during the death would start it again.
        if (!dead_) die();
    } else {
        alive = true;
        dead_ = false;
    }
}

// Keeps the stat within 0..100 and shows its effect on the canvas exactly while it is empty. The
// negated test also turns a NaN into 0.
void PlayerController::clampStat(float& value, EffectType type) {
    bool atZero = false;
    if (!(value > 0.0f)) {
        value = 0.0f;
        atZero = true;
    } else if (value > 100.0f) {
        value = 100.0f;
    }
    if (PlayerCanvas* canvas = PlayerCanvas::instance->get()) canvas->SetEffect(type, atZero);
}

void PlayerController::SetHunger(float value) {
    // Tested before the new value is stored, because the old one tells whether the level was
    // crossed: 15.2 to 14.9 warns, 14.9 to 14.6 does not. Rising above 15 arms the warning again.
    if (value <= kWarningLevel && hunger > kWarningLevel)
        if (PlayerNotifications* notes = PlayerNotifications::instance->get()) notes->AddNotification(starvingText);
    hunger = value;
    clampStat(hunger, EffectType::hunger);
    if (playerCanvas) playerCanvas->updateHunger(static_cast<int>(hunger), 100);
}

void PlayerController::SetThirst(float value) {
    // Same crossing test as for hunger, so this too must come before the assignment.
    if (value <= kWarningLevel && thirst > kWarningLevel)
        if (PlayerNotifications* notes = PlayerNotifications::instance->get()) notes->AddNotification(dehydratedText);
    thirst = value;
    clampStat(thirst, EffectType::thirst);
    if (playerCanvas) playerCanvas->updateThirst(static_cast<int>(thirst), 100);
}

void PlayerController::SetInfection(float value) {
    infection = value;
    clampStat(infection, EffectType::infection);
    if (playerCanvas) playerCanvas->updateInfection(static_cast<int>(infection), 100);
}

// Not clamped here; damageAfterArmor copes with values outside 0..100.
void PlayerController::SetArmor(std::int32_t value) {
    armor = value;
    if (playerCanvas) playerCanvas->updateArmor(armor, 100);
}

// Runs on the owner's copy and depends on its order: the ragdoll, the death camera and the OnDeath
// listeners need the place of death, so the move to a spawn point comes after them. The refill
// comes after OnDeath, and the save after both.
void PlayerController::die() {
    alive = false;
    dead_ = true;
    RoomHooks::current->onPlayerDeath();
    if (*GameSettings::playerDeath == DeathEffectType::ragdoll) {
        // The death goes on whatever happens to its body.
        try {
            spawnRagdoll();
        } catch (const std::exception&) {
        }
    }
    if (PlayerCanvas* canvas = PlayerCanvas::instance->get()) canvas->UpdateDeathCamPos(transform().position());
    OnDeath.raise();
    // Readies the next life. Through setHealth this also silences the heartbeat and clears the
    // blood overlay.
    setHealth(100);
    SetHunger(100.0f);
    SetThirst(100.0f);
    SetInfection(100.0f);
    alive = false;  // the heal above set it
    dead_ = true;
    transform().setPosition(SpawnPoints::GetSpawnPoint());
    if (fpsControllerComponent) fpsControllerComponent->Teleported();
    // Saved after the refill and the move, so the profile gets full stats and the spawn point, not
    // an empty bar at the place of death.
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->savePlayerData();
    // Buffered, so that a player who joins while this one is dead hides the copy as well.
    if (pv) pv->rpcReplacingBuffered("DieRpc", net::RpcTarget::OthersBuffered);
}

// Throws when a body cannot be had or dressed. Both callers catch it, because the death must go on
// without a ragdoll.
void PlayerController::spawnRagdoll() {
    ParticleManager* particles = ParticleManager::instance->get();
    if (!particles) throw std::runtime_error("the scene has no effect pools");
    ZombieRagdoll* ragdoll = particles->requestHumanRagdoll();
    if (!ragdoll) throw std::runtime_error("no human ragdoll was handed out");
    engine::GameObject& body = ragdoll->gameObject();
    body.transform().setPosition(transform().position());
    body.transform().setRotation(transform().rotation());
    RoomHooks::current->dressRagdoll(*this, body);
    auto* clothes = body.getComponent<RagdollClothingManager>();
    if (!clothes || !clothingManager) throw std::runtime_error("the ragdoll cannot be dressed");
    clothes->UpdateGraphics(clothingManager->SerializeIDData(), clothingManager->rendererStartIndex);
    // Shown only once it is placed and dressed, and handed to physics last, so it falls from the
    // character's own pose.
    body.setActive(true);
    ragdoll->EnableRagdoll();
}

// The remote side of a death: no stats, no OnDeath, just the body and the hiding. The ragdoll
// comes first because it copies this object's position, rotation and clothing.
void PlayerController::DieRpc(const net::RpcInfo& info) {
    if (!pv || !sentByOwner(info, *pv, "DieRpc")) return;
    if (*GameSettings::playerDeath == DeathEffectType::ragdoll) {
        // A body that cannot be shown must not leave the dead character standing.
        try {
            spawnRagdoll();
        } catch (const std::exception& e) {
            engine::logError("Could not show the ragdoll of \"" + gameObject().name() + "\": " + e.what());
        }
    }
    gameObject().setActive(false);
    alive = false;
}

// Undoes DieRpc: the copy is shown again and reacts to damage once more.
void PlayerController::SpawnRpc(const net::RpcInfo& info) {
    if (!pv || !sentByOwner(info, *pv, "SpawnRpc")) return;
    gameObject().setActive(true);
    alive = true;
}

void PlayerController::setWalkingStateRpc(std::int32_t state, const net::RpcInfo& info) {
    if (!pv || !sentByOwner(info, *pv, "setWalkingState")) return;
    setWalkingState(state);
}

// Shared by the own copy and the network handler. Running and walking use the same leg animation
// and differ in their footsteps. A number outside the three states is stored but changes neither
// animation nor sound.
void PlayerController::setWalkingState(std::int32_t state) {
    walkingState = static_cast<WalkingState>(state);
    switch (walkingState) {
        case WalkingState::running:
            if (animationManager) animationManager->setAnimation("Walking", "LowerBody");
            setFootsteps(runningSound);
            break;
        case WalkingState::walking:
            setFootsteps(walkingSound);
            if (animationManager) animationManager->setAnimation("Walking", "LowerBody");
            break;
        case WalkingState::standing:
            if (animationManager) animationManager->setAnimation("Standing", "LowerBody");
            setFootsteps(nullptr);
            break;
    }
    lastWalkingState = walkingState;
}

void PlayerController::setFootsteps(const std::shared_ptr<const engine::AudioClip>& clip) {
    engine::AudioSource* feet = feetAudio.get();
    if (!feet) return;
    if (!clip) {
        feet->stop();
        // Forgetting the clip makes the next step count as a change; otherwise walking, standing
        // and walking again would stay silent.
        feet->clip = nullptr;
    } else if (clip != feet->clip) {
        feet->clip = clip;
        // A hidden character's source cannot play; it starts with the next change of state.
        if (feet->isActiveAndEnabled()) feet->play();
    }
}

// Fills the profile from the live values. Fractions are cut off: a hunger of 57.9 is stored as 57.
void PlayerController::savePlayerData() {
    PlayerProfile& profile = PlayerProfile::current();
    profile.health = health;
    profile.hunger = static_cast<std::int32_t>(hunger);
    profile.thirst = static_cast<std::int32_t>(thirst);
    profile.infection = static_cast<std::int32_t>(infection);
    profile.position = transform().position();
    profile.rotation = transform().eulerAngles();
}
