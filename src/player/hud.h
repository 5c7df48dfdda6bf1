// The heads-up display of the local player: PlayerCanvas (stat bars, blood overlay, hit marker,
// crosshair and guns display, interact prompt, status-effect icons and info boxes, the start,
// revive and death-camera screens, the open-screen list behind uiMode, the item drag onto the
// hotbar), PlayerNotifications, the frame-rate readout, the effect info box and the minimap switch.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "data/items/item.h"
#include "data/items/item_instance.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

class ServerSaveData;

// One status effect as the display shows it: the scene data of its icon and info box, and the two
// objects made from the templates when the display is created. The duration fields belong to the
// status effects, which read them from here.
struct effect {
    engine::Ref<engine::GameObject> panel;          // the small icon
    engine::Ref<engine::GameObject> detailedPanel;  // the info box
    std::string effectImage;                        // sprite asset name
    engine::Color color = engine::colors::white;    // of the icon
    EffectType type = EffectType::hunger;
    bool hasDuration = false;
    int duration = 0;  // seconds
    std::string title;
    std::string description;
};

// The info box of one effect (on the info-box template).
class EffectBox : public engine::Component {
public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> description;

    // Icon sprite, title and description from the effect's scene data.
    void UpdateContent(const effect& definition);
};

// The minimap switch. (Following the player with the camera comes with the map displays.)
class MinimapScript : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<engine::Transform>> localPlayer;

    engine::Ref<engine::Transform> cam;  // the minimap camera
    engine::Ref<engine::Canvas> ui;      // the minimap's canvas
    bool active = false;

    // Nothing when `on` is already the state; otherwise the camera's object and the canvas follow.
    void SetMinimap(bool on);

protected:
    // The minimap starts hidden.
    void awake() override;
};

// Raised with true when the guns display comes on, false when it goes.
using GunUiToggleHandler = engine::Event<bool>;

// The display of the local player, one per game scene, reached through `instance`. It serves only
// the own copy of the character.
class PlayerCanvas : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<PlayerCanvas>> instance;

    engine::Ref<engine::Slider> healthSlider, hungerSlider, thirstSlider, infectionSlider, armorSlider;
    engine::Ref<engine::Text> healthPercentage, hungerPercentage, thirstPercentage, infectionPercentage,
        armorPercentage;

    engine::Ref<engine::Image> hitMarker;
    float hitMarkerShowTime = 0.2f;  // seconds
    float hitMarkerTimer = 0.0f;     // seconds shown so far; -1 while idle

    // Backs uiMode: true while any screen key is listed.
    static inline engine::DeviceLocal<bool> uiModeFlag{false};

    engine::Ref<engine::GameObject> fpsCounter;
    engine::Ref<engine::GameObject> startScreen;
    engine::Ref<engine::GameObject> reviveScreen;
    engine::Ref<engine::Transform> deathCam;
    engine::Ref<engine::Text> serverNameText;
    engine::Ref<engine::Text> mapNameText;
    engine::Ref<engine::Text> interactableText;
    engine::Ref<engine::GameObject> defaultCrosshair;
    engine::Ref<engine::GameObject> gunsHUD;
    engine::Ref<engine::Text> ammoText;

    bool isAiming = false;
    engine::Ref<engine::RectTransform> crossHair;
    glm::vec3 startRotation{0.0f};  // Euler degrees
    float aimedRotation = 45.0f;    // degrees about the screen axis
    float regularSize = 60.0f;
    float aimedSize = 30.0f;
    GunUiToggleHandler OnGunUi;
    float crosshairTargetRotation = 0.0f;
    float crosshairTargetSize = 0.0f;
    glm::vec2 shootCrosshairSize{90.0f, 90.0f};

    engine::Ref<engine::Image> bloodOverlay;
    engine::Color bloodColor{1.0f, 0.0f, 0.0f, 0.0f};  // the overlay's colour with the working alpha
    float targetBloodAlpha = 0.0f;                     // written by the character's health

    // Parents and prefab names of the effect icons and info boxes.
    engine::Ref<engine::GameObject> effectsParent;
    std::string effectPanel_pref;
    engine::Ref<engine::GameObject> effectsDetailedParent;
    std::string effectDetail_pref;
    std::vector<effect> allEffects;

    engine::Ref<MinimapScript> minimap;  // found in the scene when unset
    engine::Ref<engine::GameObject> creativeModeScreens;
    // Keys of the open screens; made on the first frame, none before.
    std::optional<std::vector<std::string>> activeScreens;

    float itemDragWait = 0.4f;  // seconds a press is held before it becomes a drag
    engine::Ref<engine::RectTransform> itemDrag;
    engine::Ref<engine::Animator> itemDragAnimator;
    float dragWaitTimer = 0.0f;
    bool dragPending = false;
    std::shared_ptr<ItemInstance> draggedItem;
    bool isDragging = false;
    glm::vec2 pressPosition{0.0f};  // pointer pixels

    // A press that moves farther than this in one frame is no hold.
    static constexpr float kDragSlop = 15.0f;

    // True while any screen is open: look, movement, firing, interaction and buttons stop.
    static bool uiMode() { return *uiModeFlag; }

    // Each stat bar: the slider's maximum and value, and the value as a whole number in its text.
    void updateHealth(int value, int max);
    void updateHunger(int value, int max);
    void updateThirst(int value, int max);
    void updateInfection(int value, int max);
    void updateArmor(int value, int max);

    // The blood overlay at full alpha at once; it then eases back toward targetBloodAlpha.
    void TakeDamageScreen();
    // The death camera 6 above and 4 to the world's right of the body, looking at it.
    void UpdateDeathCamPos(glm::vec3 position);
    // Death camera on; offline the revive screen, online the start screen with the spawn button.
    void ShowDeathScreen();
    // Start screen, revive screen and death camera off.
    void hideStartScreen();
    // Shows or hides the icon and info box of the first effect entry of that type.
    void SetEffect(EffectType type, bool on);
    // Whether that effect's icon shows.
    bool effectShown(EffectType type) const;

    // The open-screen list ("inventory", "menu", "chat", "creativeScreen"); ignored before the
    // first frame.
    void AddActiveScreen(const std::string& key);
    void RemoveActiveScreen(const std::string& key);

    // Guns display on and default crosshair off, or the reverse; raises OnGunUi.
    void SetGunsHud(bool on);
    void SetAmmo(int count);
    void SetCrosshairActive(bool on);
    // The crosshair kicked out to shootCrosshairSize and back to its start rotation.
    void CrossHairShoot();
    // Eases the crosshair toward its targets; once per frame, by the guns.
    void processCrosshairSize();
    void Aim();
    void Unaim();

    void showHitMarker();
    void updateInteractDisplay(const std::string& text);
    void hideInteractDisplay();

    // A press on an inventory slot, which becomes a drag when held still for itemDragWait.
    void ItemSlotPressed(std::shared_ptr<ItemInstance> item);
    // The minimap on or off, unless the hosted world keeps it on for good.
    void SetMinimap(bool on);

    // The first result on the layer "UI", or null.
    static engine::GameObject* IsPointerOverUIElement(const std::vector<engine::RaycastResult>& results);

    // The options of the world this device hosts now, or null on a device that hosts none (a
    // joining client, or a device back from hosting): the perks a display shows come from here.
    static const ServerSaveData* hostedWorld();

protected:
    // Publishes the display, switches the guns display off, shows the start screen, clears the
    // overlay, builds the effect panels, applies the permanent minimap and the frame-rate switch.
    void awake() override;
    // Server texts, hidden marker and prompt, creative screens, the open-screen list.
    void start() override;
    // Hit marker, blood overlay, item drag.
    void update() override;

private:
    void buildEffectPanels();
    void updateDrag();
    void startDrag();
    void endDrag();
};

// Short text notifications for the player ("You are starving!", "Inventory is full!") with a sound.
class PlayerNotifications : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<PlayerNotifications>> instance;

    engine::Ref<engine::Text> notificationText;
    engine::Ref<engine::Animator> notificationAnim;
    std::shared_ptr<const engine::AudioClip> notificationSound;

    // Shows the text, replacing one still showing, restarts "Show" and plays the sound.
    void AddNotification(const std::string& text);

protected:
    void awake() override { instance = engine::Ref<PlayerNotifications>(this); }
};

// The frame-rate readout: "FPS: 58", refreshed every frameIntervalUpdate frames.
class fpsCounter : public engine::Component {
public:
    engine::Ref<engine::Text> _fpsText;
    int frameIntervalUpdate = 30;
    int frameCount = 0;
    float fps = 0.0f;

    // Rates above this are not believable (a frame time near zero) and read as 60.
    static constexpr float kMaxShown = 900.0f;

protected:
    void update() override;
};
