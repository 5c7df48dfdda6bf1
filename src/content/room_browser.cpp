// The room browser and the server tags as scene data: see room_browser.h.
#include "content/room_browser.h"

#include "content/ui_builder.h"
#include "engine/game_object.h"
#include "engine/prefabs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "multiplayer/menu_options.h"
#include "multiplayer/server_list.h"

namespace content {

namespace {

// Builds the room list and the tag grid in two halves. The row, chip and tag button templates are
// registered by name, and the two managers are given those names together with the parents to
// fill. A server row carries the name of the chip template in turn, so rows depend on chips being
// registered too. Sizes used by both halves are constants here, which keeps the templates and the
// layouts that arrange them in step.
constexpr glm::vec2 kTagCell{220.0f, 60.0f};
constexpr glm::vec2 kChip{150.0f, 40.0f};
constexpr float kRowHeight = 100.0f;
constexpr float kRowWidth = 1400.0f;

// The game's server tags: one digit each (the room property "t" is the digits of the enabled ones).
std::vector<Tag> gameTags() {
    // Each number has to stay a distinct single digit, because a room's tags are stored as a run
    // of digits: PvE and Casual together are the digits 2 and 6, whereas a tag numbered 12 would
    // read as tags 1 and 2.
    return {
        {"PvP", {0.85f, 0.2f, 0.2f, 1.0f}, 1, false},       {"PvE", {0.25f, 0.75f, 0.3f, 1.0f}, 2, false},
        {"Roleplay", {0.6f, 0.35f, 0.85f, 1.0f}, 3, false}, {"Building", {0.95f, 0.6f, 0.15f, 1.0f}, 4, false},
        {"Hardcore", {0.5f, 0.05f, 0.05f, 1.0f}, 5, false}, {"Casual", {0.25f, 0.55f, 0.95f, 1.0f}, 6, false},
    };
}

void buildTagButton(engine::GameObject& root) {
    root.setLayer(kLayerUi);
    root.addComponent<engine::RectTransform>().sizeDelta = kTagCell;
    auto& tag = root.addComponent<TagButton>();
    tag.buttonImage = &image(root, "", engine::colors::white, true);
    tag.button = &root.addComponent<engine::Button>();
    tag.title = &label(root, "TagButtonText", "");
    tag.title->alignment = engine::TextAnchor::MiddleCenter;
}

void buildChip(engine::GameObject& root) {
    root.setLayer(kLayerUi);
    root.addComponent<engine::RectTransform>().sizeDelta = kChip;
    auto& chip = root.addComponent<DisplayTag>();
    chip.buttonImage = &image(root, "", engine::colors::white);
    chip.title = &label(root, "TagText", "");
    chip.title->alignment = engine::TextAnchor::MiddleCenter;
    chip.title->fontSize = 22.0f;
}

void buildServerRow(engine::GameObject& root) {
    root.setLayer(kLayerUi);
    root.addComponent<engine::RectTransform>().sizeDelta = {kRowWidth, kRowHeight};
    image(root, "", {0.2f, 0.2f, 0.25f, 1.0f});
    auto& row = root.addComponent<serverPanelObj>();
    row.nameText = &label(element(root, "ServerNameBox", {0.0f, 0.5f}, {260.0f, 18.0f}, {480.0f, 56.0f}), "ServerNameText", "");
    row.playersText = &label(element(root, "PlayersBox", {0.0f, 0.5f}, {610.0f, 18.0f}, {160.0f, 56.0f}), "PlayersText", "");
    // One line holds every tag at once: six chips of 150 with five gaps of 8 take 940 of the 1000
    // units. A seventh chip would need 1098 and overrun the element.
    engine::GameObject& chips = element(root, "RoomTags", {0.0f, 0.5f}, {520.0f, -28.0f}, {1000.0f, kChip.y});
    auto& grid = chips.addComponent<engine::GridLayoutGroup>();
    grid.cellSize = kChip;
    grid.spacing = {8.0f, 0.0f};
    grid.constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
    grid.constraintCount = 1;
    row.tagsParent = chips.getComponent<engine::RectTransform>();
    row.pref_tag = "pref_displayTag";
    // The row keeps the button's game object, not the Button component, unlike `TagButton::button`
    // above.
    row.joinButton = &button(root, "JoinServerButton", {1.0f, 0.5f}, {-150.0f, 0.0f}, "Join").button->gameObject();
}

}  // namespace

void registerRoomBrowserPrefabs(engine::Prefabs& prefabs) {
    prefabs.add("pref_tagBtn", buildTagButton);
    prefabs.add("pref_displayTag", buildChip);
    prefabs.add("pref_serverPanel", buildServerRow);
}

void buildRoomBrowser(engine::GameObject& hostScreen, engine::GameObject& joinScreen, engine::GameObject& managers) {
    // The grid is 1200 wide. Five cells of 220 with four gaps of 12 take 1148, while six would
    // take 1380, so five is the most that fits on one line.
    engine::GameObject& tagsGrid = element(hostScreen, "TagsGrid", kCenter, {0.0f, 80.0f}, {1200.0f, 0.0f});
    tagsGrid.getComponent<engine::RectTransform>()->pivot = {0.5f, 1.0f};
    auto& grid = tagsGrid.addComponent<engine::GridLayoutGroup>();
    grid.cellSize = kTagCell;
    grid.spacing = {12.0f, 12.0f};
    grid.padding.top = 6.0f;
    auto& tags = managers.addComponent<ServerTagsManager>();
    tags.allTags = gameTags();
    tags.tagsParent = tagsGrid.getComponent<engine::RectTransform>();
    tags.pref_tagBtn = "pref_tagBtn";

    engine::GameObject& rooms = element(joinScreen, "ServerList", kTop, {0.0f, -260.0f}, {kRowWidth, 0.0f});
    rooms.getComponent<engine::RectTransform>()->pivot = {0.5f, 1.0f};
    auto& rows = rooms.addComponent<engine::VerticalLayoutGroup>();
    rows.spacing = 20.0f;
    auto& list = managers.addComponent<ServerList>();
    list.serversParent = rooms.getComponent<engine::RectTransform>();
    list.pref_serverPanel = "pref_serverPanel";
    // The manager holds the height as a whole number, so `kRowHeight` should have no fraction:
    // 100.5 would arrive as 100 while the template kept 100.5.
    list.serverPanelHeight = static_cast<int>(kRowHeight);
}

}  // namespace content
