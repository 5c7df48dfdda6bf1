// The heads-up display of "BigMap1" as scene data: its canvas and layout, the effect templates, the
// notification's and drag image's animations, and the scene's gameplay sounds.
#pragma once

#include "content/ui_builder.h"

namespace engine {
class Prefabs;
class World;
}  // namespace engine

namespace content {

// Reference screen of the layout: a 16:9 phone held sideways. The canvas scales to the window,
// matching width and height halfway, so a wider or taller window keeps everything on screen.
inline constexpr float kHudWidth = 1920.0f;
inline constexpr float kHudHeight = 1080.0f;

// The buttons other managers of the scene bind to.
struct HudControls {
    LabelledButton spawn;  // on the start screen
    LabelledButton save;   // in the in-game menu
    LabelledButton leave;
};

// Registers the templates "effectPanel_pref" (a status-effect icon: its first child is the image)
// and "effectDetail_pref" (an effect's info box with its EffectBox).
void registerHudPrefabs(engine::Prefabs& prefabs);

// The animations are animator states the front end draws by name: the notification's "Show" (3 s:
// fades the notice in, holds it, fades it out, and rests hidden) and the drag image's "ItemPop"
// (0.25 s: pops the image in past its size and back).
//
// Builds the event system, the canvas "PlayerCanvas" with PlayerCanvas and PlayerNotifications and
// every element they drive, the death camera and the minimap camera. Every control has its own
// object name, so tests and the headless driver reach each one.
HudControls buildHudCanvas(engine::World& world);

// The object "GameplaySounds" with GameplaySoundsManager, its audio source and its clips.
void buildGameplaySounds(engine::World& world);

}  // namespace content
