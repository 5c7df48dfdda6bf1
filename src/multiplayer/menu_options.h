// What the launcher reads from the rest of the main menu when it creates a room or connects: the
// region list, the server tags, the player limit and the menu's advertisement perks. Each holds only
// what hosting and world creation need so far; the settings screen, the room browser and the
// advertisements complete them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/device.h"
#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/ui/selectable.h"

namespace engine {
class RectTransform;
}

// The list of connection regions, by name, in the order the region setting numbers them.
class SettingsManager : public engine::Component {
public:
    std::vector<std::string> allRegions;  // scene data
    static inline engine::DeviceLocal<std::vector<std::string>> regions;

    // The index of the first region of that name, -1 when none.
    static int GetRegion(const std::string& name);
    // The region at `index`, or "null" for an index outside the list (negative ones too).
    static std::string GetRegion(int index);

protected:
    void awake() override { regions = allRegions; }
};

struct Tag {
    std::string text;
    engine::Color color{1.0f};
    int id = 0;
    bool enabled = false;
};

// The host's server tags. A room carries the ids of its enabled tags as the decimal digits of the
// integer room property "t" (tags 1 and 3: 13), so a tag id is one digit: 1 to 9, checked when the
// manager is created.
class ServerTagsManager : public engine::Component {
public:
    static constexpr int kMinTagId = 1;
    static constexpr int kMaxTagId = 9;

    static inline engine::DeviceLocal<engine::Ref<ServerTagsManager>> instance;
    std::vector<Tag> allTags;  // scene data
    engine::Ref<engine::RectTransform> tagsParent;  // a grid of the tag buttons
    std::string pref_tagBtn;                        // the template of one TagButton
    std::string tagCodeText;                        // the encoder's working text

    // The ids of the enabled tags as the digits of one decimal number, -1 when none is enabled;
    // nothing when the digits do not fit a 32-bit integer.
    std::optional<std::int32_t> SerializeCurrentTags();
    // The first tag with that id, else the first tag; none when there are no tags.
    Tag* GetTagById(int id);
    void SetTag(int id, bool on);
    // One button per tag in the grid, which is made as high as its rows need.
    void InitializeButtons();

protected:
    // Publishes the manager; a tag whose id is not one digit from 1 to 9 is dropped (logged).
    void awake() override;
    void start() override { InitializeButtons(); }
};

// The menu's advertisement perks: each unlocks an extra for the next world or room. All start
// locked; nothing unlocks them until advertisements exist.
class MenuAdsManager : public engine::Component {
public:
    static inline engine::DeviceLocal<bool> startKit{false};
    static inline engine::DeviceLocal<bool> permanentMinimap{false};
    static inline engine::DeviceLocal<bool> _10players{false};
    static inline engine::DeviceLocal<bool> creativeMode{false};

    // The perk buttons: locked (not interactable) while no advertisement can be shown.
    engine::Ref<engine::Button> kitButton;
    engine::Ref<engine::Button> minimapButton;
    engine::Ref<engine::Button> creativeButton;

protected:
    void awake() override;
};

// The host's choice of room size: 3, 5 or 10 players (10 only with its perk).
class maxPlayersHandler : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<maxPlayersHandler>> instance;
    static inline engine::DeviceLocal<int> maxPlayersSelected{3};

    engine::Color lockedColor{0.4f, 0.4f, 0.4f, 1.0f};
    engine::Color unlockedColor{1.0f};
    engine::Color selectedColor{0.0f, 1.0f, 0.0f, 1.0f};
    engine::Ref<engine::Button> btn_3plr;
    engine::Ref<engine::Button> btn_5plr;
    engine::Ref<engine::Button> btn_10plr;

    // By identity: the 3, 5 and 10 buttons; any other button does nothing. 10 needs its perk.
    void SelectButton(const engine::Button* button);
    // The 10-player perk is spent and 3 players are selected again.
    void ResetHandler();
    void Select(engine::Button* button, int count);

protected:
    void awake() override { instance = engine::Ref<maxPlayersHandler>(this); }
    void start() override { ResetHandler(); }
};
