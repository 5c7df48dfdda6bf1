// The player character's prefab and the prefabs around it: see player_prefab.h.
#include "content/player_prefab.h"

#include <memory>

#include "content/body.h"
#include "content/effect_prefabs.h"
#include "content/held_items.h"
#include "content/layers.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/audio.h"
#include "engine/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/prefabs.h"
#include "engine/render/renderers.h"
#include "engine/ui/graphic.h"
#include "engine/world.h"
#include "multiplayer/server_manager.h"
#include "net/network_view.h"
#include "net/replicator.h"
#include "player/animation_manager.h"
#include "player/character_parts.h"
#include "player/clothing.h"
#include "player/enemy_alerter.h"
#include "player/low_health_sfx.h"
#include "player/perspective.h"
#include "player/radio_player.h"
#include "player/player_controller.h"
#include "world/effects.h"

namespace content {

namespace {

// The body's parameters and states: "Standing" and "Walking" are the legs' group; "HasItem" says a
// model is in the hand. (The clips and the transitions between them come with the character's animations.)
std::shared_ptr<const engine::AnimatorController> bodyAnimations() {
    auto controller = std::make_shared<engine::AnimatorController>("PlayerBody");
    // These names are repeated as plain strings in buildPlayer, in the replicator's list and in
    // LegAnimBools. Renaming one means changing it there too.
    for (const char* flag : {"Standing", "Walking", "HasItem"})
        controller->addParameter({flag, engine::AnimatorParameterType::Bool});
    controller->addParameter({"Pose", engine::AnimatorParameterType::Int});  // PlayerPose
    engine::AnimatorLayer& legs = controller->addLayer("LowerBody");
    // The layer is filled before the next one is added, so the reference from addLayer is not used
    // after another call on the controller.
    legs.states = {{"Standing", {"stand", 1.0f, true}}, {"Walking", {"walk", 0.8f, true}}};
    engine::AnimatorLayer& hands = controller->addLayer("UpperBody");
    hands.states = {{"IdleHands", {"idle_hands", 1.0f, true}}};
    // Gets the controller when both layers are in place, so it can add the hands' part to them.
    addHandAnimations(*controller);
    return controller;
}

// The first-person camera's effects: a jolt when the character is hit.
std::shared_ptr<const engine::AnimatorController> cameraAnimations() {
    auto controller = std::make_shared<engine::AnimatorController>("PlayerCamera");
    engine::AnimatorLayer& base = controller->addLayer("Base");
    base.states = {{"Idle", {"camera_idle", 1.0f, true}}, {"TakeDamage", {"camera_take_damage", 0.3f, false}}};
    // The way back needs no condition: it is taken at 1.0, the end of the 0.3 second jolt, so
    // nobody has to reset the state.
    base.transitions = {{"TakeDamage", "Idle", {}, 1.0f}};
    addHitEffect(*controller);
    return controller;
}

// Builds the character as a tree: the root carries the capsule, the network parts and the
// managers, and children carry what needs its own place or its own switch, such as cameras and
// sounds. Members are wired by pointer as soon as both ends exist, which sets the order of the
// steps.
void buildPlayer(engine::GameObject& root) {
    engine::World& world = root.world();
    root.setTag("Player");
    root.setLayer(kLayerPlayer);

    // Children first, so that the components below can be pointed at them.
    engine::GameObject& controllerObject = world.createObject("FPSController", &root);
    auto& movement = controllerObject.addComponent<FirstPersonController>();
    // Sits beside the movement and is handed to PoseManager further down as its speedControl.
    auto& speeds = controllerObject.addComponent<SpeedMultipliers>();
    engine::GameObject& fpsCamera = world.createObject("FPSCamera", &controllerObject);
    // Eye height: 0.15 below the top of the 1.8 high capsule.
    fpsCamera.transform().setLocalPosition({0.0f, 1.65f, 0.0f});
    fpsCamera.addComponent<engine::Camera>();
    auto& cameraAnimator = fpsCamera.addComponent<engine::Animator>();
    cameraAnimator.setRuntimeAnimatorController(cameraAnimations());
    engine::GameObject& jumpAudio = world.createObject("JumpAudio", &controllerObject);
    movement.audioSrc = &jumpAudio.addComponent<engine::AudioSource>();
    movement._mainCamera = &fpsCamera.transform();
    // Ground is the island and what is built on it, and other players ("Default"); never the own body.
    movement.GroundLayers = engine::LayerMask::of(0) | engine::LayerMask::of(kLayerTerrain) | engine::LayerMask::of(kLayerStatic);
    // Two steps of one scale: a fall of 6 passes the first threshold but not the second, a fall of
    // 9 passes both.
    movement.fallDmgHeightTreshold = 4.0f;
    movement.boneBreakHeightTreshold = 8.0f;

    // The body the other players see (and this one in third person). The third-person camera sits
    // on a pivot that follows the upper body; it starts switched off.
    const Body gfx = buildBody(root, "PlayerGFX");
    engine::GameObject& pivot = world.createObject("TPSPivot", gfx.root);
    engine::GameObject& tpsCamera = world.createObject("TPSCamera", &pivot);
    tpsCamera.transform().setLocalPosition({0.0f, 0.6f, -3.0f});
    tpsCamera.addComponent<engine::Camera>();
    auto& follow = tpsCamera.addComponent<TPSCameraScript>();
    // The camera follows two things: the character's root and the spine bone, so it keeps to the
    // upper body when the pose changes.
    follow.target = &root.transform();
    follow.upperBody = &gfx.bone(Bone::Spine).transform();
    tpsCamera.setActive(false);

    engine::GameObject& nameTag = world.createObject("NameTag", &root);
    // 0.3 above the top of the capsule, clear of the head. The text itself is not set here.
    nameTag.transform().setLocalPosition({0.0f, 2.1f, 0.0f});
    nameTag.addComponent<engine::Text>().raycastTarget = false;

    // The listener has an object of its own and is on neither camera, so switching between first
    // and third person does not move or silence the hearing.
    world.createObject("Ears", &root).addComponent<engine::AudioListener>();

    engine::GameObject& feet = world.createObject("Feet", &root);
    // No clip is set here: PlayerController gets this source together with the walking and running
    // sounds.
    auto& feetAudio = feet.addComponent<engine::AudioSource>();
    feetAudio.loop = true;
    feetAudio.spatialBlend = 1.0f;  // other players are heard where they walk

    engine::GameObject& heartbeat = world.createObject("Heartbeat", &root);
    auto& heartbeatSource = heartbeat.addComponent<engine::AudioSource>();
    heartbeatSource.clip = engine::AudioClip::make("heartbeat", 0.8f);
    heartbeatSource.loop = true;
    heartbeatSource.setVolume(0.8f);
    auto& muffle = heartbeat.addComponent<engine::AudioLowPassFilter>();
    muffle.cutoffFrequency = 1200.0f;
    auto& lowHealth = heartbeat.addComponent<LowHealthSFX>();
    // LowHealthSFX is pointed at the filter only; the heartbeat's source is on the same object.
    lowHealth.muffleEffect = &muffle;

    root.addComponent<net::NetworkView>();
    auto& capsule = root.addComponent<engine::CharacterController>();
    capsule.setRadius(0.35f);
    capsule.setHeight(1.8f);
    // The centre is at half the height, so the capsule reaches from 0 to 1.8 and the root's
    // position is the point between the feet. A new height needs a new centre.
    capsule.setCenter({0.0f, 0.9f, 0.0f});
    auto& body = root.addComponent<engine::Animator>();
    // Kept in a variable because the same controller is also AnimationManager's defaultAnimations,
    // the set the body starts with.
    const std::shared_ptr<const engine::AnimatorController> bodyController = bodyAnimations();
    body.setRuntimeAnimatorController(bodyController);
    auto& replicator = root.addComponent<net::Replicator>();
    replicator.animator = &body;
    // Parameters sent to the other devices, by name. One left out of this list would change on the
    // owner's device only. The first four are declared in bodyAnimations.
    replicator.animatorParameters = {"Standing", "Walking", "HasItem", "Pose", "Punching", "Use", "PunchIndex", "UseSpeed"};

    auto& player = root.addComponent<PlayerController>();
    player.tpsCamera = &tpsCamera;
    player.feetAudio = &feetAudio;
    player.walkingSound = engine::AudioClip::make("footsteps_walk", 0.6f);
    player.runningSound = engine::AudioClip::make("footsteps_run", 0.4f);
    // At these rates ten minutes cost 10 points of hunger and 15 of thirst.
    player.hungerLoss = 1.0f;  // points per minute
    player.thirstLoss = 1.5f;
    player.healthLossInterval = 5.0f;
    player.lowHealthSound = &lowHealth;

    auto& animations = root.addComponent<AnimationManager>();
    animations.playerAnimator = &body;
    animations.cameraAnimator = &cameraAnimator;
    // Two separate groups, so that the legs' state and the hands' state can change independently
    // of each other.
    animations.LegAnimBools = {"Standing", "Walking"};
    animations.HandsAnimBools = {"Punching", "Use"};
    animations.defaultAnimations = bodyController;

    // The same start index as on the ragdoll. Both bodies come from buildBody, so a change there
    // concerns both.
    root.addComponent<ClothingManager>().rendererStartIndex = 1;
    root.addComponent<EffectManager>();
    root.addComponent<GunsManager>();
    auto& pose = root.addComponent<PoseManager>();
    // The loss is already negative; a positive value here would turn its sense round.
    pose.crouchSpeedLoss = -2.0f;
    pose.speedControl = &speeds;
    pose.animator = &animations;
    pose.fpsControl = &movement;

    auto& perspective = root.addComponent<PerspectiveManager>();
    // Needs both cameras and the visible body, because first and third person differ in which
    // camera is on and in how the own body is shown.
    perspective.fpsCam = &fpsCamera;
    perspective.tpsCam = &tpsCamera;
    perspective.playerGfx = &gfx.root->transform();
    root.addComponent<SensitivityHandler>();
    root.addComponent<EnemyAlerter>().alertLayer = engine::LayerMask::of(kLayerZombie);
    // Comes after the body and AnimationManager, since it takes the spine bone and the animations
    // as arguments.
    buildHands(root, gfx.bone(Bone::Spine), animations);

    // The carried radio, heard where the character is; its songs are made from their names.
    engine::GameObject& radio = world.createObject("Radio", &root);
    auto& radioSource = radio.addComponent<engine::AudioSource>();
    radioSource.spatialBlend = 1.0f;
    radioSource.minDistance = 3.0f;
    radioSource.maxDistance = 40.0f;
    // The player is on the root, while the sound comes from the "Radio" child, which has no offset
    // and so moves with the character.
    auto& radioPlayer = root.addComponent<RadioPlayer>();
    radioPlayer.audioSource = &radioSource;
    for (const char* song : {"radio_song_harbour_lights", "radio_song_dust_road", "radio_song_last_broadcast", "radio_song_static_waltz"})
        radioPlayer.songs.push_back(engine::AudioClip::make(song, 20.0f));
}

// An object without a body: just a network view and PlayerManager, separate from the character's
// prefab with its own view.
void buildPlayerManager(engine::GameObject& root) {
    root.addComponent<net::NetworkView>();
    root.addComponent<PlayerManager>();
}

void buildHumanRagdoll(engine::GameObject& root) {
    root.setLayer(kLayerPlayer);
    // buildBody runs first, as the argument, and gives the same body as the living character's, so
    // the ragdoll's parts match it. addRagdollBody then works on the finished bones.
    addRagdollBody(root, buildBody(root, "RagdollGFX"));
    root.addComponent<RagdollClothingManager>().rendererStartIndex = 1;
}

}  // namespace

void registerPlayerPrefabs(engine::Prefabs& prefabs) {
    // The names are the keys by which the prefabs are asked for, so they must stay the same as in
    // the code that creates copies.
    prefabs.add("pref_playerGO", buildPlayer);
    prefabs.add("pref_playerManager", buildPlayerManager);
    prefabs.add("pref_humanRagdoll", buildHumanRagdoll);
    // The builder adds nothing, so a copy is a bare object; the name can still be found.
    prefabs.add("pref_bloodDecal", [](engine::GameObject&) {});
}

}  // namespace content
