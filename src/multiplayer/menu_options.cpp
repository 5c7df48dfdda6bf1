// The launcher's menu options: see menu_options.h.
#include "multiplayer/menu_options.h"

#include <charconv>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/graphic.h"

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

std::optional<std::int32_t> ServerTagsManager::SerializeCurrentTags() const {
    std::string code;
    for (const Tag& tag : allTags)
        if (tag.enabled) code += std::to_string(tag.id);
    if (code.empty()) return -1;
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (ec != std::errc() || end != code.data() + code.size()) return std::nullopt;
    return value;
}

void MenuAdsManager::awake() {
    startKit = false;
    for (engine::Button* perk : {kitButton.get(), minimapButton.get(), creativeButton.get()})
        if (perk) perk->setInteractable(false);
}

void maxPlayersHandler::SelectButton(const engine::Button* button) {
    if (!button) return;
    if (button == btn_3plr.get()) return Select(btn_3plr.get(), 3);
    if (button == btn_5plr.get()) return Select(btn_5plr.get(), 5);
    if (button == btn_10plr.get()) {
        if (!*MenuAdsManager::_10players) return engine::logInfo("Rooms of 10 players need their perk first");
        Select(btn_10plr.get(), 10);
    }
}

void maxPlayersHandler::ResetHandler() {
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
    paint(button, selectedColor);
}
