// The launcher's menu options: see menu_options.h.
#include "multiplayer/menu_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/log.h"
#include "data/shared_statics.h"
#include "engine/device.h"
#include "engine/prefabs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "multiplayer/server_list.h"

// Holds the choices that shape a connection or a new room: region names and their numbers, server
// tags packed into one integer, and the player limit. Tags with unusable ids are dropped on
// waking, before the buttons are built from the list and before the ids are joined as digits. The
// player limit depends on a perk flag that MenuAdsManager holds, read both when a button is chosen
// and when the buttons are painted.
int SettingsManager::GetRegion(const std::string& name) {
    const std::vector<std::string>& list = regions;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    return -1;
}

std::string SettingsManager::GetRegion(int index) {
    const std::vector<std::string>& list = regions;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return "null";
    return list[static_cast<std::size_t>(index)];
}

std::optional<std::int32_t> ServerTagsManager::SerializeCurrentTags() {
    std::string& code = tagCodeText;
    code.clear();
    // Digits follow the order of the list, not of the ids: enabled tags listed as 3, 1 give 31.
    for (const Tag& tag : allTags)
        if (tag.enabled) code += std::to_string(tag.id);
    if (code.empty()) return -1;
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
    // Nine distinct digits reach at most 987654321, which fits; only repeated ids can make the
    // number too long, and that gives no value instead of a wrapped one.
    if (ec != std::errc() || end != code.data() + code.size()) return std::nullopt;
    return value;
}

void ServerTagsManager::awake() {
    instance = engine::Ref<ServerTagsManager>(this);
    std::erase_if(allTags, [](const Tag& tag) {
        // An id of 12 would read in the room property as tags 1 and 2.
        if (tag.id >= kMinTagId && tag.id <= kMaxTagId) return false;
        engine::logError("The server tag \"" + tag.text + "\" has the id " + std::to_string(tag.id) +
                         ", which is not one digit from 1 to 9; it is left out");
        return true;
    });
}

Tag* ServerTagsManager::GetTagById(int id) {
    for (Tag& tag : allTags)
        if (tag.id == id) return &tag;
    return allTags.empty() ? nullptr : &allTags.front();
}

void ServerTagsManager::SetTag(int id, bool on) {
    // An unknown id switches the first tag, through GetTagById's fallback; only an empty list
    // makes this do nothing.
    if (Tag* tag = GetTagById(id)) tag->enabled = on;
}

void ServerTagsManager::InitializeButtons() {
    if (!tagsParent) return;
    engine::GameObject& grid = tagsParent->gameObject();
    // The old buttons go first, so that a repeated call does not double the grid.
    GameUtils::DestroyChildren(grid.transform());
    engine::Prefabs& prefabs = engine::Device::current().prefabs();
    for (const Tag& tag : allTags) {
        engine::GameObject* made =
            prefabs.instantiate(pref_tagBtn, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &grid);
        if (!made) continue;
        // Buttons and labels are addressed by the tag's text: "Tag PvE", "Tag PvEText".
        made->setName("Tag " + tag.text);
        auto* b = made->getComponent<TagButton>();
        if (!b) continue;
        if (b->title) b->title->gameObject().setName(made->name() + "Text");
        b->Initialize(tag);
    }
    const auto* layout = grid.getComponent<engine::GridLayoutGroup>();
    if (!layout) return;
    // At least one column, however narrow the grid or large its cells.
    const float cellWidth = layout->cellSize.x + layout->spacing.x;
    const float fit = cellWidth > 0.0f ? std::floor(tagsParent->sizeDelta.x / cellWidth) : 1.0f;
    // A grid 450 wide with cells of 100 and spacing of 10 fits floor(4.09) = 4 columns. The cap
    // keeps the conversion to an integer within range.
    const std::size_t columns = fit >= 1.0f ? static_cast<std::size_t>(std::min(fit, 1.0e6f)) : 1;
    // Division rounded up: 9 tags in 4 columns give (9 + 3) / 4 = 3 rows.
    const std::size_t rows = (allTags.size() + columns - 1) / columns;
    tagsParent->sizeDelta.y = (layout->cellSize.y + layout->spacing.y) * static_cast<float>(rows) + 2.0f * layout->padding.top;
}

void MenuAdsManager::awake() {
    startKit = false;
    for (engine::Button* perk : {kitButton.get(), minimapButton.get(), creativeButton.get()})
        if (perk) perk->setInteractable(false);
}

void maxPlayersHandler::SelectButton(const engine::Button* button) {
    // Past this check a null reference among the three buttons cannot match the argument.
    if (!button) return;
    if (button == btn_3plr.get()) return Select(btn_3plr.get(), 3);
    if (button == btn_5plr.get()) return Select(btn_5plr.get(), 5);
    if (button == btn_10plr.get()) {
        // A refusal leaves the earlier selection and its colours as they were.
        if (!*MenuAdsManager::_10players) return engine::logInfo("Rooms of 10 players need their perk first");
        Select(btn_10plr.get(), 10);
    }
}

void maxPlayersHandler::ResetHandler() {
    // Must precede Select, which paints the 10-player button by this flag.
    MenuAdsManager::_10players = false;
    Select(btn_3plr.get(), 3);
}

void maxPlayersHandler::Select(engine::Button* button, int count) {
    maxPlayersSelected = count;
    auto paint = [](engine::Button* b, engine::Color c) {
        if (!b) return;
        if (auto* image = b->gameObject().getComponent<engine::Image>()) image->color = c;
    };
    paint(btn_3plr.get(), unlockedColor);
    paint(btn_5plr.get(), unlockedColor);
    paint(btn_10plr.get(), *MenuAdsManager::_10players ? unlockedColor : lockedColor);
    // Painted last, since the lines above have just given this button its unselected colour.
    paint(button, selectedColor);
}
