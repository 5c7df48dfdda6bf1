// The heads-up display of "BigMap1": see hud_canvas.h.
#include "content/hud_canvas.h"

#include <memory>
#include <string>

#include "content/players_menu.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/audio.h"
#include "engine/game_object.h"
#include "engine/prefabs.h"
#include "engine/render/renderers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "player/gameplay_sounds.h"
#include "player/hud.h"
#include "player/inventory.h"

namespace content {

namespace {

// Builds the display as a tree of UI objects and hands the parts that change during play to the
// components that drive them. buildHudCanvas is the entry point: it makes the minimap, then the
// main canvas with its PlayerCanvas, and passes that component to the builders, which store their
// sliders, texts and objects in its fields. The order of those calls is also the drawing order.
// The save, leave and spawn buttons go back to the caller in HudControls. registerHudPrefabs
// supplies the templates that buildEffects refers to by name, and buildGameplaySounds sets up the
// sound table separately.
constexpr int kHotbarSlots = 5;

// Backs the menu buttons and the start and revive screens; being translucent, it dims what lies
// behind without hiding it.
const engine::Color kShade{0.0f, 0.0f, 0.0f, 0.6f};
// Backs the bars, the ammunition panel, the minimap, the hotbar slots and the effect templates, so
// a change here recolours them together.
const engine::Color kFrame{0.1f, 0.1f, 0.1f, 0.5f};

// The status effects as the display shows them, one per effect type.
std::vector<effect> effectDefinitions() {
    // Derives hasDuration from the number, so a row cannot contradict itself: 0 marks an effect
    // without a duration, as for hunger, while 120 for nausea sets both fields.
    auto make = [](EffectType type, const char* sprite, engine::Color color, int duration, const char* title,
                   const char* description) {
        effect e;
        e.type = type;
        e.effectImage = sprite;
        e.color = color;
        e.hasDuration = duration > 0;
        e.duration = duration;
        e.title = title;
        e.description = description;
        return e;
    };
    return {
        make(EffectType::hunger, "effect_hunger", {0.95f, 0.65f, 0.15f, 1.0f}, 0, "Starving",
             "You are losing health. Eat something."),
        make(EffectType::thirst, "effect_thirst", {0.25f, 0.6f, 1.0f, 1.0f}, 0, "Dehydrated",
             "You are losing health. Drink something."),
        make(EffectType::infection, "effect_infection", {0.45f, 0.85f, 0.2f, 1.0f}, 0, "Infected",
             "The infection is eating your health. Find medicine."),
        make(EffectType::nausea, "effect_nausea", {0.6f, 0.8f, 0.3f, 1.0f}, 120, "Nausea",
             "Something you ate disagrees with you. You are hungry and thirsty faster."),
        make(EffectType::fever, "effect_fever", {1.0f, 0.35f, 0.2f, 1.0f}, 0, "Fever",
             "You are weak and slow. Take medicine."),
        make(EffectType::virus, "effect_virus", {0.7f, 0.2f, 0.8f, 1.0f}, 0, "Virus",
             "A bite carried the virus. Your infection grows until you are cured."),
        make(EffectType::broken_bone, "effect_broken_bone", {0.9f, 0.9f, 0.85f, 1.0f}, 300, "Broken bone",
             "You cannot sprint and walk slower. A splint helps."),
        make(EffectType::speed_boost, "effect_speed_boost", {1.0f, 0.9f, 0.2f, 1.0f}, 60, "Speed boost",
             "You run faster for a while."),
    };
}

// An animator controller of one layer: an idle state first, and `shown`, which plays once and rests
// on its last frame (a notice faded out, a popped image at its size) until it is played again.
std::shared_ptr<const engine::AnimatorController> playOnce(const std::string& name, const std::string& shown,
                                                           float length) {
    // No transitions are added, so neither state leads to the other: `shown` has to be played by
    // its name, which callers must therefore keep in step with the code that plays it.
    auto controller = std::make_shared<engine::AnimatorController>(name);
    engine::AnimatorLayer& layer = controller->addLayer("Base Layer");
    // The idle clip's name is built from the controller's name, for example "ItemDragIdle", which
    // keeps the idle clips of different controllers apart.
    layer.states.push_back({.name = "Idle", .clip = {.name = name + "Idle", .length = 1.0f, .loop = true}});
    layer.states.push_back({.name = shown, .clip = {.name = shown, .length = length}});
    return controller;
}

// A stat bar: a dark frame with the stat's colour filling it from the left as far as the value.
void statBar(engine::GameObject& hud, const std::string& name, float y, engine::Color fill,
             engine::Ref<engine::Slider>& slider, engine::Ref<engine::Text>& percentage) {
    // The offset places the bar's centre: 190 with a width of 320 makes it run from 30 to 350
    // units from the left edge.
    engine::GameObject& bar = element(hud, name + "Bar", kBottomLeft, {190.0f, y}, {320.0f, 30.0f});
    image(bar, "bar_frame", kFrame);
    // `slider` and `percentage` are references to the caller's fields, so these assignments are
    // what connects the bar to PlayerCanvas.
    slider = &bar.addComponent<engine::Slider>();
    engine::GameObject& filled = panel(bar, name + "Fill");
    image(filled, "", fill);
    slider->fillRect = filled.getComponent<engine::RectTransform>();
    // The maximum is set before the value, so that 100 already lies within the range when it is
    // assigned. The bar starts full, in agreement with the "100" on its label.
    slider->setMaxValue(100.0f);
    slider->setValue(100.0f);
    percentage = &label(bar, name + "Percentage", "100");
    percentage->fontSize = 26.0f;
}

// A button of the game menu: dark, with a white label.
LabelledButton menuButton(engine::GameObject& parent, const std::string& name, glm::vec2 offset, const std::string& text) {
    // The shared button() builds the button, and its colours are replaced afterwards. This relies
    // on button() putting an Image on the button's own object, since the result of getComponent is
    // used directly.
    LabelledButton b = button(parent, name, kTopRight, offset, text);
    b.button->gameObject().getComponent<engine::Image>()->color = kShade;
    b.text->color = engine::colors::white;
    return b;
}

// Rows are 40 units apart and 30 high, which leaves gaps of 10; a further bar would continue at
// 30. The hunger, thirst and infection fills repeat the colours of the matching entries in
// effectDefinitions, so change them in both places.
void buildStatBars(engine::GameObject& hud, PlayerCanvas& canvas) {
    statBar(hud, "Health", 230.0f, {0.85f, 0.15f, 0.15f, 1.0f}, canvas.healthSlider, canvas.healthPercentage);
    statBar(hud, "Hunger", 190.0f, {0.95f, 0.65f, 0.15f, 1.0f}, canvas.hungerSlider, canvas.hungerPercentage);
    statBar(hud, "Thirst", 150.0f, {0.25f, 0.6f, 1.0f, 1.0f}, canvas.thirstSlider, canvas.thirstPercentage);
    statBar(hud, "Infection", 110.0f, {0.45f, 0.85f, 0.2f, 1.0f}, canvas.infectionSlider, canvas.infectionPercentage);
    statBar(hud, "Armor", 70.0f, {0.6f, 0.6f, 0.65f, 1.0f}, canvas.armorSlider, canvas.armorPercentage);
}

// The middle of the screen: default dot, gun crosshair with the ammunition count, hit marker and
// the interact prompt.
void buildAim(engine::GameObject& hud, PlayerCanvas& canvas) {
    // The dot sits directly on the display and not in the gun panel, so each can be shown without
    // the other.
    engine::GameObject& dot = element(hud, "DefaultCrosshair", kCenter, {}, {24.0f, 24.0f});
    image(dot, "crosshair_dot", engine::colors::white);
    canvas.defaultCrosshair = &dot;

    // The gun crosshair and the ammunition count share this parent, so switching the one object
    // held in gunsHUD shows or hides both.
    engine::GameObject& guns = panel(hud, "GunsHUD");
    canvas.gunsHUD = &guns;
    // The size is read from the component and not written here, so the crosshair starts at the
    // size PlayerCanvas itself holds as regular.
    engine::GameObject& cross = element(guns, "Crosshair", kCenter, {}, {canvas.regularSize, canvas.regularSize});
    image(cross, "crosshair_gun", engine::colors::white);
    canvas.crossHair = cross.getComponent<engine::RectTransform>();
    engine::GameObject& ammo = element(guns, "AmmoPanel", kBottomRight, {-160.0f, 260.0f}, {200.0f, 70.0f});
    image(ammo, "ammo_panel", kFrame);
    canvas.ammoText = &label(ammo, "AmmoText", "0");
    canvas.ammoText->fontSize = 44.0f;

    // The canvas keeps the marker's Image and not its object, unlike the two crosshair objects
    // above.
    engine::GameObject& marker = element(hud, "HitMarker", kCenter, {}, {44.0f, 44.0f});
    canvas.hitMarker = &image(marker, "hitmarker", engine::colors::white);

    canvas.interactableText = &text(hud, "InteractText", kCenter, {0.0f, -110.0f}, {700.0f, 50.0f}, 32.0f);
}

// The effect icons in a row under the stat bars' corner, their info boxes in a column above them.
void buildEffects(engine::GameObject& hud, PlayerCanvas& canvas) {
    // The row is 700 wide, enough for all eight defined effects side by side: 8 icons of 64 and 7
    // gaps of 8 take 568. The cell size equals the size of effectPanel_pref's root.
    engine::GameObject& icons = element(hud, "Effects", kBottomLeft, {390.0f, 300.0f}, {700.0f, 64.0f});
    auto& row = icons.addComponent<engine::GridLayoutGroup>();
    row.cellSize = {64.0f, 64.0f};
    row.spacing = {8.0f, 8.0f};
    canvas.effectsParent = &icons;
    // This name, like effectDetail_pref below, must match the one given in registerHudPrefabs,
    // because the template is referred to by its text alone.
    canvas.effectPanel_pref = "effectPanel_pref";

    // The column is 440 wide, the same as an effectDetail_pref box; change the two widths
    // together.
    engine::GameObject& boxes = element(hud, "EffectsDetailed", kTopLeft, {260.0f, -420.0f}, {440.0f, 560.0f});
    auto& column = boxes.addComponent<engine::VerticalLayoutGroup>();
    column.spacing = 8.0f;
    canvas.effectsDetailedParent = &boxes;
    canvas.effectDetail_pref = "effectDetail_pref";
    canvas.allEffects = effectDefinitions();
}

// The minimap: a canvas of its own in the upper-right corner, made before the display's canvas so
// that it has hidden itself by the time the display applies the permanent-minimap perk.
void buildMinimap(engine::World& world) {
    engine::GameObject& map = world.createObject("MinimapCanvas");
    map.setLayer(kLayerUi);
    map.addComponent<engine::RectTransform>();
    auto& mapCanvas = map.addComponent<engine::Canvas>();
    mapCanvas.sortingOrder = 1;
    map.addComponent<engine::CanvasScaler>().referenceResolution = {kHudWidth, kHudHeight};
    // Both the frame and the camera's rectangle are computed from these two values, so moving or
    // resizing the minimap here keeps the picture inside its frame.
    const glm::vec2 centre{-170.0f, -190.0f};
    const float side = 300.0f;
    image(element(map, "Minimap", kTopRight, centre, {side, side}), "minimap", kFrame);
    // Looks straight down and draws over the world view into the frame's place on the reference
    // screen.
    engine::GameObject& mapCamera = world.createObject("MinimapCamera");
    // This camera is an object of its own in the world, not a child of the map canvas, so hiding
    // the canvas does not by itself switch the camera off.
    auto& camera = mapCamera.addComponent<engine::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 60.0f;
    camera.depth = 10.0f;
    camera.clearFlags = engine::CameraClearFlags::SolidColor;
    // The rectangle is given in fractions of the screen, from its lower-left corner. The frame's
    // centre lies 170 from the right and 190 from the top; taking off half of 300 puts the left
    // edge 320 from the right and the lower edge 340 from the top, and dividing by the reference
    // size gives the fractions.
    camera.rect = {(kHudWidth + centre.x - side * 0.5f) / kHudWidth, (kHudHeight + centre.y - side * 0.5f) / kHudHeight,
                   side / kHudWidth, side / kHudHeight};
    mapCamera.transform().setPosition({0.0f, 120.0f, 0.0f});
    mapCamera.transform().setEulerAngles({90.0f, 0.0f, 0.0f});
    // The script receives the camera's transform and the map's canvas, which gives it hold of both
    // halves of the minimap.
    auto& minimap = map.addComponent<MinimapScript>();
    minimap.cam = &mapCamera.transform();
    minimap.ui = &mapCanvas;
}

// Top of the screen: frame rate, the server and world names and the creative screens.
void buildTop(engine::GameObject& hud, PlayerCanvas& canvas) {
    // The counter component and its label belong to this object, and the canvas keeps the object
    // itself, so the whole readout can be switched at once.
    engine::GameObject& fps = element(hud, "FpsCounter", kTopLeft, {110.0f, -30.0f}, {200.0f, 40.0f});
    auto& counter = fps.addComponent<fpsCounter>();
    counter._fpsText = &label(fps, "FpsText", "FPS: 0");
    counter._fpsText->fontSize = 28.0f;
    canvas.fpsCounter = &fps;

    canvas.serverNameText = &text(hud, "ServerNameText", kTop, {0.0f, -30.0f}, {900.0f, 40.0f}, 28.0f);
    canvas.mapNameText = &text(hud, "MapNameText", kTop, {0.0f, -66.0f}, {900.0f, 32.0f}, 24.0f);


    // Starts inactive, so anything placed under it stays hidden until the object held by the
    // canvas is activated.
    engine::GameObject& creative = panel(hud, "CreativeModeScreens");
    creative.setActive(false);
    canvas.creativeModeScreens = &creative;
}

// The hotbar's slots along the bottom edge, and the image an inventory item is dragged with.
void buildHotbar(engine::GameObject& hud) {
    constexpr float kSlot = 110.0f;
    // Each slot takes 110 units and a gap of 10, so five slots make the bar 600 wide. The width
    // follows kHotbarSlots.
    engine::GameObject& bar = element(hud, "Hotbar", kBottom, {0.0f, 75.0f}, {kHotbarSlots * (kSlot + 10.0f), kSlot});
    for (int i = 0; i < kHotbarSlots; ++i) {
        // Names count from 1 while the loop counts from 0, so the slots are "HotbarSlot1" to
        // "HotbarSlot5".
        const std::string name = "HotbarSlot" + std::to_string(i + 1);
        // Slots are anchored to the middle of the bar's left edge and centred in their 120-unit
        // share: i = 0 gives 60, i = 4 gives 540, which leaves half a gap at either end.
        engine::GameObject& slot =
            element(bar, name, {0.0f, 0.5f}, {(kSlot + 10.0f) * (static_cast<float>(i) + 0.5f), 0.0f}, {kSlot, kSlot});
        image(slot, "hotbar_slot", kFrame, true);
        slot.addComponent<engine::Button>();
        engine::GameObject& icon = element(slot, name + "Icon", kCenter, {}, {kSlot - 20.0f, kSlot - 20.0f});
        // The icon is a child 20 units smaller than the slot, so the frame stays visible around
        // it. HotbarScript is given only this inner image.
        slot.addComponent<HotbarScript>().icon = &image(icon, "hotbar_slot_empty", engine::colors::white);
    }
}

// The Animator sits on the dragged image itself, with "ItemPop" as a quarter-second clip, while
// the canvas keeps the RectTransform, through which the image can be moved.
engine::GameObject& buildItemDrag(engine::GameObject& hud, PlayerCanvas& canvas) {
    engine::GameObject& drag = element(hud, "ItemDrag", kCenter, {}, {100.0f, 100.0f});
    image(drag, "", engine::colors::white);
    drag.addComponent<engine::Animator>().setRuntimeAnimatorController(playOnce("ItemDrag", "ItemPop", 0.25f));
    canvas.itemDrag = drag.getComponent<engine::RectTransform>();
    return drag;
}

// The component goes on the display's root, but the Animator goes on the box, so the three-second
// "Show" clip plays on the box that holds the text and not on the whole display.
void buildNotifications(engine::GameObject& hud) {
    auto& notifications = hud.addComponent<PlayerNotifications>();
    engine::GameObject& box = element(hud, "Notification", kTop, {0.0f, -200.0f}, {900.0f, 60.0f});
    notifications.notificationText = &label(box, "NotificationText", "");
    notifications.notificationText->fontSize = 34.0f;
    auto& animator = box.addComponent<engine::Animator>();
    animator.setRuntimeAnimatorController(playOnce("Notification", "Show", 3.0f));
    notifications.notificationAnim = &animator;
    notifications.notificationSound = engine::AudioClip::make("notification", 0.4f);
}

// The start screen with the spawn button, the revive screen and the death camera; the screens
// cover everything under them while they show.
LabelledButton buildScreens(engine::World& world, engine::GameObject& hud, PlayerCanvas& canvas) {
    // The start screen is left active and the revive screen is switched off below, so the scene
    // opens with the spawn button in view.
    engine::GameObject& start = panel(hud, "StartScreen");
    image(start, "", kShade, true);
    LabelledButton spawn = button(start, "SpawnButton", kCenter, {}, "Receiving data...");
    canvas.startScreen = &start;
    engine::GameObject& revive = panel(hud, "ReviveScreen");
    image(revive, "", kShade, true);
    revive.setActive(false);
    canvas.reviveScreen = &revive;

    // The death camera is a world object outside the canvas and starts inactive, so it does not
    // draw until its object is activated. The canvas holds its transform, which also leads to the
    // object.
    engine::GameObject& deathCam = world.createObject("DeathCam");
    deathCam.addComponent<engine::Camera>();
    deathCam.setActive(false);
    canvas.deathCam = &deathCam.transform();
    // Only the spawn button is returned; both screens and the camera are reached through the
    // canvas fields set above.
    return spawn;
}

}  // namespace

// Each builder receives an empty root and must give it the UI layer and a RectTransform itself,
// since these templates are made apart from the display's own tree.
void registerHudPrefabs(engine::Prefabs& prefabs) {
    prefabs.add("effectPanel_pref", [](engine::GameObject& root) {
        root.setLayer(kLayerUi);
        root.addComponent<engine::RectTransform>().sizeDelta = {64.0f, 64.0f};
        image(root, "effect_frame", kFrame);
        image(element(root, "Icon", kCenter, {}, {52.0f, 52.0f}), "", engine::colors::white);
    });
    prefabs.add("effectDetail_pref", [](engine::GameObject& root) {
        root.setLayer(kLayerUi);
        root.addComponent<engine::RectTransform>().sizeDelta = {440.0f, 96.0f};
        image(root, "effect_box", kFrame);
        auto& box = root.addComponent<EffectBox>();
        // The icon covers 12 to 84 units from the left and the texts 95 to 425, so they stay clear
        // of each other within the 440 of the box. The title hangs from the top edge and the
        // description stands on the bottom one.
        box.icon = &image(element(root, "Icon", {0.0f, 0.5f}, {48.0f, 0.0f}, {72.0f, 72.0f}), "", engine::colors::white);
        box.title = &text(root, "Title", {0.0f, 1.0f}, {260.0f, -22.0f}, {330.0f, 36.0f}, 28.0f);
        box.description = &text(root, "Description", {0.0f, 0.0f}, {260.0f, 32.0f}, {330.0f, 56.0f}, 20.0f);
    });
}

// Meant to run once per scene, since it creates the EventSystem and the canvases anew on each
// call.
HudControls buildHudCanvas(engine::World& world) {
    world.createObject("EventSystem").addComponent<engine::EventSystem>();
    buildMinimap(world);
    engine::GameObject& hud = world.createObject("PlayerCanvas");
    hud.setLayer(kLayerUi);
    hud.addComponent<engine::RectTransform>();
    hud.addComponent<engine::Canvas>();
    hud.addComponent<engine::CanvasScaler>().referenceResolution = {kHudWidth, kHudHeight};
    // Added before any builder runs, because they write into its fields and buildAim reads its
    // regularSize.
    auto& canvas = hud.addComponent<PlayerCanvas>();

    // Drawn in this order: later elements over earlier ones.
    buildStatBars(hud, canvas);
    buildEffects(hud, canvas);
    buildAim(hud, canvas);
    buildTop(hud, canvas);
    buildHotbar(hud);
    // Its place in the order lets the overlay tint the bars, crosshairs and hotbar, while
    // notifications, the menu and the screens are drawn above it and stay readable.
    engine::GameObject& blood = panel(hud, "BloodOverlay");
    canvas.bloodOverlay = &image(blood, "blood_overlay", engine::colors::red);
    buildNotifications(hud);

    HudControls controls;
    engine::GameObject& menu = panel(hud, "GameMenu");
    controls.save = menuButton(menu, "SaveButton", {-150.0f, -400.0f}, "Save");
    controls.leave = menuButton(menu, "LeaveButton", {-150.0f, -500.0f}, "Leave server");
    buildPlayersMenu(hud, menu);
    // Comes after the menu so that a dragged item is drawn over it, and before the screens so that
    // they cover it. The returned object is not needed here, as the canvas already holds its
    // transform.
    buildItemDrag(hud, canvas);
    controls.spawn = buildScreens(world, hud, canvas);
    return controls;
}

// The AudioSource and the manager share one object, with the source added first. A clip is
// described by a name and a length in seconds, and the names mostly repeat the field they fill.
void buildGameplaySounds(engine::World& world) {
    engine::GameObject& object = world.createObject("GameplaySounds");
    object.addComponent<engine::AudioSource>();
    auto& sounds = object.addComponent<GameplaySoundsManager>();
    auto clip = [](const char* name, float length) { return engine::AudioClip::make(name, length); };
    sounds.pick_default = clip("pick_default", 0.3f);
    sounds.pick_gun = clip("pick_weapon", 0.5f);  // not "gun": the front end would make it a shot
    sounds.pick_map = clip("pick_map", 0.4f);
    sounds.equip_default = clip("equip_default", 0.3f);
    // Named "weapon" for the same reason as the clip of pick_gun.
    sounds.equip_gun = clip("equip_weapon", 0.6f);
    sounds.equip_map = clip("equip_map", 0.4f);
    sounds.cloth_default = clip("cloth_default", 0.5f);
    sounds.cloth_vest = clip("cloth_vest", 0.6f);
    sounds.cloth_bp = clip("cloth_bp", 0.6f);
    sounds.jumpStart = clip("jumpStart", 0.25f);
    sounds.jumpEnd = clip("jumpEnd", 0.3f);
    sounds.dropSound = clip("dropSound", 0.35f);
    sounds.craftSound = clip("craftSound", 0.8f);
    sounds.aimSound = clip("aimSound", 0.2f);
}

}  // namespace content
