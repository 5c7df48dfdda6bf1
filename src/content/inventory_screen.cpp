// The inventory screen of "BigMap1": see inventory_screen.h.
#include "content/inventory_screen.h"

#include <string>

#include "content/ui_builder.h"
#include "data/shared_statics.h"
#include "engine/game_object.h"
#include "engine/prefabs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "player/inventory.h"

namespace content {

namespace {

// Builds the inventory interface as scene data: a slot template kept with the prefabs, and a
// canvas holding two tabbed menus, a details panel and a close button. Clicks travel through bound
// callbacks: the tabs switch the InventoryMenusUI, the radio buttons call static events, and the
// close button finds the InventoryManager when it is pressed. The manager knows the slot template
// only by name, so that name has to agree in both functions. The hotbar list is gathered once at
// the end, so the display's quick slots must exist before the screen is built.
const engine::Color kShade{0.0f, 0.0f, 0.0f, 0.75f};
const engine::Color kFrame{0.1f, 0.1f, 0.1f, 0.6f};

// Three columns of 260-pixel cells: three slots take 274.5 pixels of height, as the content's
// height per slot allows.
constexpr int kColumns = 3;
constexpr float kCell = 260.0f;
constexpr float kSpacing = 14.5f;

// Keeps only the Button of what button() returns, for callers that bind a click or store the
// button and never touch its label.
engine::Button& plainButton(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
                            const std::string& caption) {
    return *button(parent, name, anchor, offset, caption).button;
}

// The inventory tab: the scrolling grid of slots.
engine::GameObject& buildSlotGrid(engine::GameObject& screen, InventoryManager& inventory) {
    engine::GameObject& menu = element(screen, "InventoryMenu", {0.0f, 0.5f}, {560.0f, 30.0f}, {900.0f, 800.0f});
    image(menu, "inventory_panel", kFrame, true);
    engine::GameObject& viewport = panel(menu, "InventoryViewport");
    viewport.addComponent<engine::RectMask>();
    // Starts with no height because it holds no slots yet.
    engine::GameObject& content = element(viewport, "InventoryContent", kTop, {}, {900.0f, 0.0f});
    auto& rect = *content.getComponent<engine::RectTransform>();
    // With the pivot on the top edge, added height extends the content downwards and the first row
    // stays in place.
    rect.pivot = {0.5f, 1.0f};
    auto& grid = content.addComponent<engine::GridLayoutGroup>();
    grid.cellSize = {kCell, kCell};
    grid.spacing = {kSpacing, kSpacing};
    grid.padding.top = 10.0f;
    // Centres the columns: (900 - 3 * 260 - 2 * 14.5) / 2 leaves 45.5 pixels on the left.
    grid.padding.left = (900.0f - kColumns * kCell - (kColumns - 1) * kSpacing) / 2.0f;
    grid.constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = kColumns;
    auto& scroll = menu.addComponent<engine::ScrollRect>();
    scroll.content = &rect;
    scroll.viewport = viewport.getComponent<engine::RectTransform>();
    // The manager makes its slots when it wakes, so it needs the grid's rect by then.
    inventory.inventoryContent = &rect;
    return menu;
}

// The details of the pressed item, with the radio's buttons for a radio.
void buildInfoArea(engine::GameObject& screen) {
    engine::GameObject& area = element(screen, "ItemInfoArea", {1.0f, 0.5f}, {-440.0f, 30.0f}, {760.0f, 800.0f});
    image(area, "info_panel", kFrame, true);
    auto& info = area.addComponent<ItemInfoArea>();
    // Set before the icon is made, since the image below starts out with this sprite.
    info.defaultIcon = "icon_empty";
    info.icon = &image(element(area, "ItemInfoIcon", kTop, {0.0f, -150.0f}, {220.0f, 220.0f}), info.defaultIcon,
                       engine::colors::white);
    info.title = &text(area, "ItemInfoTitle", kTop, {0.0f, -300.0f}, {700.0f, 60.0f}, 40.0f);
    info.description = &text(area, "ItemInfoDescription", kTop, {0.0f, -390.0f}, {700.0f, 110.0f}, 26.0f);
    info.stats = &text(area, "ItemInfoStats", kTop, {0.0f, -560.0f}, {700.0f, 220.0f}, 26.0f);

    engine::GameObject& radio = element(area, "RadioControlPanel", kBottom, {0.0f, 80.0f}, {720.0f, 90.0f});
    // The three radio callbacks capture nothing and call static events, so the buttons hold no
    // reference to a radio or a player.
    plainButton(radio, "RadioPreviousButton", {0.0f, 0.5f}, {130.0f, 0.0f}, "<<")
        .onClick.addBound([] { CustomEventsHandler::RadioPrevious(); });
    plainButton(radio, "RadioToggleButton", kCenter, {}, "On/Off").onClick.addBound([] {
        CustomEventsHandler::ToggleRadio();
    });
    plainButton(radio, "RadioNextButton", {1.0f, 0.5f}, {-130.0f, 0.0f}, ">>")
        .onClick.addBound([] { CustomEventsHandler::RadioNext(); });
    info.RadioControlPanel = &radio;
}

}  // namespace

void registerInventoryPrefabs(engine::Prefabs& prefabs) {
    // The builder captures nothing, so it stays valid after this function returns.
    prefabs.add("pref_inventorySlot", [](engine::GameObject& root) {
        root.setLayer(kLayerUi);
        // The same size as the grid's cells.
        root.addComponent<engine::RectTransform>().sizeDelta = {kCell, kCell};
        image(root, "inventory_slot", kFrame, true);
        auto& slot = root.addComponent<itemSlotScript>();
        slot.slotButton = &root.addComponent<engine::Button>();
        slot.icon = &image(element(root, "SlotIcon", kCenter, {0.0f, 20.0f}, {170.0f, 170.0f}), "", engine::colors::white);
        slot.itemName = &text(root, "SlotName", kBottom, {0.0f, 28.0f}, {kCell - 20.0f, 40.0f}, 24.0f);
        slot.numberBox = &text(root, "SlotCount", kTopRight, {-45.0f, -25.0f}, {80.0f, 36.0f}, 22.0f);
        // Covers the slot but for a border of 10 pixels on each side.
        engine::GameObject& options = element(root, "SlotOptions", kCenter, {}, {kCell - 20.0f, kCell - 20.0f});
        image(options, "options_panel", kShade, true);
        slot.equipButton = &plainButton(options, "EquipButton", kCenter, {0.0f, 50.0f}, "Equip");
        slot.dropButton = &plainButton(options, "DropButton", kCenter, {0.0f, -50.0f}, "Drop");
        // plainButton takes no size, so both are resized here. At 70 pixels high and 100 apart
        // they leave a gap of 30.
        for (engine::Button* choice : {slot.equipButton.get(), slot.dropButton.get()})
            choice->gameObject().getComponent<engine::RectTransform>()->sizeDelta = {200.0f, 70.0f};
        slot.optionsMenu = &options;
    });
}

// The order matters: the manager points at the canvas, and the grid hands its content to the
// manager, so each is made before the next.
void buildInventoryScreen(engine::World& world) {
    engine::GameObject& root = world.createObject("InventoryCanvas");
    root.setLayer(kLayerUi);
    root.addComponent<engine::RectTransform>();
    auto& canvas = root.addComponent<engine::Canvas>();
    canvas.overrideSorting = true;
    canvas.sortingOrder = 10;  // over the display
    // The shade lets the pointer through and the panels keep clear of the display's hotbar along the
    // bottom edge, so an item dragged out of a slot can be dropped onto a quick slot.
    engine::GameObject& screen = panel(root, "InventoryScreen");
    image(screen, "inventory_background", kShade);

    // An object of its own rather than a child of the canvas, so hiding the canvas does not switch
    // the manager off.
    engine::GameObject& manager = world.createObject("InventoryManager");
    // Its slots are made when it wakes: everything it refers to is set before.
    auto& inventory = manager.addComponent<InventoryManager>();
    inventory.startInventorySpace = kStartInventorySpace;
    // Must match the name used in registerInventoryPrefabs.
    inventory.pref_inventorySlot = "pref_inventorySlot";
    inventory.inventoryUICanvas = &canvas;

    engine::GameObject& slots = buildSlotGrid(screen, inventory);
    // Same anchor, offset and size as the slot grid, so switching tabs swaps the two in place.
    engine::GameObject& crafting = element(screen, "CraftingMenu", {0.0f, 0.5f}, {560.0f, 30.0f}, {900.0f, 800.0f});
    image(crafting, "crafting_panel", kFrame, true);
    auto& menus = screen.addComponent<InventoryMenusUI>();
    // The position in this list is the index the tab callbacks pass: 0 for the slots, 1 for
    // crafting.
    menus.menus = {&slots, &crafting};
    plainButton(screen, "InventoryTabButton", kTopLeft, {240.0f, -60.0f}, "Inventory")
        .onClick.addBound([&menus] { menus.SetMenuActive(0); });
    engine::Button& craftingTab = plainButton(screen, "CraftingTabButton", kTopLeft, {520.0f, -60.0f}, "Crafting");
    craftingTab.setInteractable(false);  // until crafting exists
    craftingTab.onClick.addBound([&menus] { menus.SetMenuActive(1); });
    buildInfoArea(screen);
    plainButton(screen, "InventoryCloseButton", kTopRight, {-160.0f, -60.0f}, "Close").onClick.addBound([] {
        // Looked up at the click, so without a manager the button does nothing.
        if (InventoryManager* open = InventoryManager::instance->get()) open->setInventoryActive(false);
    });

    auto& hotbar = world.createObject("HotbarManager").addComponent<HotbarManager>();
    // The order of the search becomes the order of the hotbar; a quick slot made after this is not
    // in the list.
    for (HotbarScript* slot : world.findObjectsOfType<HotbarScript>(true)) {
        slot->button = slot->gameObject().getComponent<engine::Button>();
        hotbar.hotbars.emplace_back(slot);
    }
}

}  // namespace content
