// The heads-up display as far as the character's stats, death and spawn reach it: PlayerCanvas,
// PlayerNotifications and MinimapScript's local player.
#pragma once

#include <map>
#include <string>

#include <glm/vec3.hpp>

#include "data/items/item.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

// The display of the local player, one per game scene. Here: the five stat bars, the blood overlay
// that follows low health and flashes on hits, the death camera, the start and revive screens, and
// the state of each status-effect icon. (Crosshair, guns display, hit marker, prompts, the screen
// list and the item drag come with the display's own issue.)
class PlayerCanvas : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<PlayerCanvas>> instance;

    engine::Ref<engine::Slider> healthSlider, hungerSlider, thirstSlider, infectionSlider, armorSlider;
    engine::Ref<engine::Text> healthPercentage, hungerPercentage, thirstPercentage, infectionPercentage,
        armorPercentage;
    engine::Ref<engine::GameObject> startScreen;
    engine::Ref<engine::GameObject> reviveScreen;
    engine::Ref<engine::Transform> deathCam;
    engine::Ref<engine::Image> bloodOverlay;
    engine::Color bloodColor{1.0f, 0.0f, 0.0f, 0.0f};  // the overlay's colour with the working alpha
    float targetBloodAlpha = 0.0f;                     // written by the character's health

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
    // Shows or hides a status effect's icon.
    void SetEffect(EffectType type, bool on);
    // Whether the effect's icon was last switched on.
    bool effectShown(EffectType type) const;

protected:
    // Publishes the display, shows the start screen, clears the overlay.
    void awake() override;
    // Eases the overlay's alpha toward its target.
    void update() override;

private:
    std::map<EffectType, bool> effects_;
};

// Short text notifications for the player ("You are starving!", "Inventory is full!").
class PlayerNotifications : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<PlayerNotifications>> instance;

    engine::Ref<engine::Text> notificationText;

    // Shows the text, replacing one still showing.
    void AddNotification(const std::string& text);

protected:
    void awake() override { instance = engine::Ref<PlayerNotifications>(this); }
};

// The minimap follows the local player's character; the spawn tells it which one that is.
class MinimapScript : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<engine::Transform>> localPlayer;
};
