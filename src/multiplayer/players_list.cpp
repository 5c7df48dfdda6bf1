// PlayersListManager and PlayerSlot: see players_list.h.
#include "multiplayer/players_list.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "data/offline_mode.h"
#include "data/shared_statics.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/prefabs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/selectable.h"
#include "multiplayer/server_manager.h"
#include "net/client.h"
#include "player/hud.h"

namespace {

// Makes a fixed set of hidden rows once, then shows the room's players in them.
// PlayersListManager::start builds the rows, closes a list left open and subscribes to the
// client's player and host changes. ToggleMenu and those events lead to RefreshPlayerList, which
// hides the rows and fills them again from the front through PlayerSlot::UpdateContent. Each
// filled row holds a copy of its player, which its button passes on to ServerManager::KickPlayer.
constexpr const char* kScreenKey = "menu";

}  // namespace

void PlayerSlot::awake() {
    if (kickButton) kickButton->onClick.addListener(*this, [this] { Kick(); });
}

void PlayerSlot::UpdateContent(const net::Player& shown, bool isHost, bool viewerIsHost) {
    // Kept as a copy, so a later press still has its player when the room's own table has changed.
    player = shown;
    gameObject().setName("Player " + shown.nickName);
    const engine::Color color = isHost ? kHostColor : engine::colors::white;
    if (nameText) {
        nameText->setText(engine::escapeRichText(shown.nickName));
        nameText->color = color;
    }
    if (playerIcon) {
        playerIcon->sprite = isHost ? hostIcon : clientIcon;
        playerIcon->color = color;
    }
    if (hostMenu) hostMenu->setActive(viewerIsHost && !isHost);
}

void PlayerSlot::Kick() {
    // Empty until the row is first filled, so an early press does nothing. KickPlayer itself
    // checks that this device is the master client and that the player is not local.
    if (player) ServerManager::KickPlayer(*player);
}

void PlayersListManager::start() {
    CreatePlayerSlots();
    // A list screen left shown in the scene is closed through the same path as the close button.
    if (menu && menu->activeSelf()) {
        // ToggleMenu decides by isOpen alone, not by what is visible; without this it would take
        // the opening branch.
        isOpen = true;
        ToggleMenu();
    }
    net::Client& client = net::Client::current();
    auto follow = [this](const net::Player&) {
        // A closed list can skip the event, since ToggleMenu refreshes on opening.
        if (isOpen) RefreshPlayerList();
    };
    client.onPlayerEnteredRoom.add(*this, follow);
    client.onPlayerLeftRoom.add(*this, follow);
    client.onMasterClientSwitched.add(*this, follow);
}

void PlayersListManager::CreatePlayerSlots() {
    const net::Room* room = net::Client::current().currentRoom();
    slotCount = *OfflineMode::offline || !room ? 1 : std::max<int>(1, room->maxPlayers());
    if (!plrListParent) return;
    engine::Transform& parent = plrListParent->gameObject().transform();
    GameUtils::DestroyChildren(parent);
    rows_.clear();
    engine::Prefabs& prefabs = engine::Device::current().prefabs();
    for (int i = 0; i < slotCount; ++i) {
        engine::GameObject* row = prefabs.instantiate(pref_plrPanel, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                                      &plrListParent->gameObject());
        // A row that could not be made is left out, so rows_ may be shorter than slotCount; code
        // that fills rows must go by rows_.size().
        if (!row) continue;
        row->setActive(false);
        rows_.emplace_back(*row);
    }
    const float players = room ? static_cast<float>(room->playerCount()) : 1.0f;
    // Three players give 3 * 85 + 20 = 275.
    plrListParent->sizeDelta.y = players * kRowHeight + kListMargin;
}

void PlayersListManager::ToggleMenu() {
    PlayerCanvas* canvas = PlayerCanvas::instance->get();
    if (!isOpen) {
        if (menu) menu->setActive(true);
        if (canvas) canvas->AddActiveScreen(kScreenKey);
        if (menuBtn) menuBtn->setActive(false);
        isOpen = true;
        RefreshPlayerList();
    } else {
        if (canvas) canvas->RemoveActiveScreen(kScreenKey);
        if (menu) menu->setActive(false);
        if (menuBtn) menuBtn->setActive(true);
        isOpen = false;
    }
}

void PlayersListManager::RefreshPlayerList() {
    // Hiding comes first so that rows of players who have left don't stay visible, and so that
    // outside a room nothing is shown.
    for (const engine::Ref<engine::GameObject>& row : rows_)
        if (row) row->setActive(false);
    const net::Client& client = net::Client::current();
    const net::Room* room = client.currentRoom();
    if (!room) return;
    const bool viewerIsHost = client.isMasterClient();
    std::size_t next = 0;
    for (const net::Player& p : room->players()) {
        if (next >= rows_.size()) break;
        engine::GameObject* row = rows_[next++].get();
        if (!row) continue;
        row->setActive(true);
        if (auto* slot = row->getComponent<PlayerSlot>())
            slot->UpdateContent(p, p.actorNumber == room->masterClientId(), viewerIsHost);
    }
}
