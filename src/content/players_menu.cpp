// The in-game players list as scene data: see players_menu.h.
#include "content/players_menu.h"

#include "content/ui_builder.h"
#include "engine/game_object.h"
#include "engine/prefabs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "multiplayer/players_list.h"

namespace content {

namespace {

// Assembles the players list as game objects and components and wires them together, without
// running any of it. The row builder is registered under a prefab name, and the manager placed on
// the HUD receives that same name along with the screen, the button that opens it and the parent
// for the rows. Both buttons end in one toggle on that manager, so the open or closed state is not
// kept here.
const engine::Color kBackdrop{0.05f, 0.05f, 0.08f, 0.92f};
const engine::Color kRow{0.2f, 0.2f, 0.25f, 1.0f};
constexpr glm::vec2 kRowSize{900.0f, 75.0f};

void buildPlayerRow(engine::GameObject& root) {
    root.setLayer(kLayerUi);
    root.addComponent<engine::RectTransform>().sizeDelta = kRowSize;
    image(root, "", kRow);
    auto& slot = root.addComponent<PlayerSlot>();
    slot.clientIcon = "icon_player";
    slot.hostIcon = "icon_host";
    slot.playerIcon = &image(element(root, "PlayerIcon", {0.0f, 0.5f}, {45.0f, 0.0f}, {56.0f, 56.0f}), "icon_player",
                             engine::colors::white);
    slot.nameText = &label(element(root, "PlayerNameBox", {0.0f, 0.5f}, {330.0f, 0.0f}, {500.0f, 70.0f}), "PlayerName", "");
    // The kick button is built as a child of this element, so switching the one object on or off
    // shows or hides the whole host part of a row.
    engine::GameObject& hostMenu = element(root, "HostMenu", {1.0f, 0.5f}, {-140.0f, 0.0f}, {260.0f, 70.0f});
    slot.hostMenu = &hostMenu;
    slot.kickButton = button(hostMenu, "KickButton", kCenter, {}, "Kick").button;
    // A new row starts without the host controls, and code holding `slot.hostMenu` has to activate
    // them.
    hostMenu.setActive(false);
}

}  // namespace

void registerPlayersMenuPrefabs(engine::Prefabs& prefabs) { prefabs.add("pref_plrPanel", buildPlayerRow); }

void buildPlayersMenu(engine::GameObject& hud, engine::GameObject& gameMenu) {
    LabelledButton open = button(gameMenu, "PlayersButton", kTopRight, {-150.0f, -300.0f}, "Players");

    engine::GameObject& screen = panel(hud, "PlayersMenu");
    image(screen, "", kBackdrop, true);
    text(screen, "PlayersTitle", kTop, {0.0f, -80.0f}, {900.0f, 80.0f}, 48.0f, "Players");
    // The width is taken from the row template, so a change to `kRowSize` keeps the list and its
    // rows aligned.
    engine::GameObject& list = element(screen, "PlayersList", kTop, {0.0f, -160.0f}, {kRowSize.x, 0.0f});
    // Grows downwards from its top edge as rows are added.
    list.getComponent<engine::RectTransform>()->pivot = {0.5f, 1.0f};
    auto& layout = list.addComponent<engine::VerticalLayoutGroup>();
    layout.spacing = 10.0f;
    layout.padding.top = 10.0f;
    LabelledButton close = button(screen, "ClosePlayers", kTopRight, {-150.0f, -60.0f}, "Close");

    auto& players = hud.addComponent<PlayersListManager>();
    players.menu = &screen;
    players.menuBtn = &open.button->gameObject();
    players.pref_plrPanel = "pref_plrPanel";
    players.plrListParent = list.getComponent<engine::RectTransform>();
    // `players` is a reference, so the lambda captures the component itself and not a local. It
    // stays valid after this function returns, for as long as the component exists.
    open.button->onClick.addListener(players, [&players] { players.ToggleMenu(); });
    close.button->onClick.addListener(players, [&players] { players.ToggleMenu(); });
}

}  // namespace content
