// ServerManager and PlayerManager: see server_manager.h.
#include "multiplayer/server_manager.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "data/offline_mode.h"
#include "engine/application.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scenes.h"
#include "engine/time.h"
#include "net/client.h"
#include "net/network_view.h"
#include "player/player_controller.h"
#include "player/room_hooks.h"
#include "player/save_load_manager.h"

namespace {

constexpr const char* kLeft = "You left the server.";
constexpr const char* kHostLeft = "The host left the server.";
constexpr const char* kOtherVersion = "The server runs on a different version.";

net::Client& client() { return net::Client::current(); }

// A notice from "Server" to the players of the room. The room's chat shows them once it exists;
// until then they go to the log.
void postServerNotice(const std::string& text) { engine::logInfo("Server: " + text); }

std::string describeDisconnect(net::DisconnectCause cause) {
    const std::string& said = client().disconnectReason();
    const std::string why = said.empty() ? std::string(net::causeName(cause)) : said;
    switch (cause) {
        case net::DisconnectCause::None:
        case net::DisconnectCause::DisconnectByClientLogic: return "Disconnected from the server.";
        case net::DisconnectCause::Kicked: return why;
        default: return "The connection to the server was lost: " + why;
    }
}

}  // namespace

// ---- PlayerManager ------------------------------------------------------------------------------

void PlayerManager::awake() {
    const auto* view = gameObject().getComponent<net::NetworkView>();
    if (view && view->isMine()) myInstance = engine::Ref<PlayerManager>(this);
}

void PlayerManager::start() {
    const auto* view = gameObject().getComponent<net::NetworkView>();
    if (view && view->isMine()) postServerNotice(client().nickName() + " has joined the server!");
}

void PlayerManager::initializeDelegates() {
    if (localPlayer) localPlayer->OnDeath.add(*this, [this] { killPlayer(); });
}

void PlayerManager::killPlayer() {
    if (!localPlayer) return engine::logInfo("no local player");
    localPlayer->gameObject().setActive(false);
    postServerNotice(client().nickName() + " has died!");
}

// ---- ServerManager: the room's life -------------------------------------------------------------

void ServerManager::awake() {
    instance = engine::Ref<ServerManager>(this);
    returnReason = std::string();
    net::Client& c = client();
    c.enableCloseConnection = true;

    RoomHooks& hooks = RoomHooks::current;
    hooks.registerLocalPlayer.set(*this, [this](PlayerController& player) {
        if (!myManager) return;
        myManager->localPlayer = &player;
        myManager->initializeDelegates();
    });
    hooks.localPlayer.set(*this, []() -> PlayerController* {
        PlayerManager* mine = PlayerManager::myInstance->get();
        return mine ? mine->localPlayer.get() : nullptr;
    });

    c.onLeftRoom.add(*this, [this] { toMainMenu(kLeft); });
    c.onDisconnected.add(*this, [this](net::DisconnectCause cause) { toMainMenu(describeDisconnect(cause)); });
    // A new host is never taken over: everyone leaves.
    c.onMasterClientSwitched.add(*this, [this](const net::Player&) { leaveWith(kHostLeft); });
    c.onPlayerLeftRoom.add(*this, [this](const net::Player& p) {
        awaitedVisitors_.erase(p.actorNumber);
        kicks_.erase(p.actorNumber);
    });
    // The keeper of player data is made before this manager; the host's refusal of its own name
    // comes on the keeper's first frame, which may run before this manager's.
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) {
        keeper->onPlayerDataRefused.add(*this, [this](const std::string& reason) { leaveWith(reason); });
        keeper->onPlayerDataCollected.add(*this, [this](const net::Player& p) {
            awaitedVisitors_.erase(p.actorNumber);
            if (kicks_.contains(p.actorNumber)) closeKicked(p.actorNumber);
        });
        keeper->onSaveRefused.add(*this, [this](const std::string&) {
            // The player has been told why; it stays in the room with nothing lost.
            if (leaving_) cancelLeave();
        });
    }
    // Switching to another application and back saves each time.
    engine::Device::current().application().focusChanged.add(*this, [](bool) {
        if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->savePlayerData();
    });

    // The version gate: the room must be of this device's version.
    const net::Room* room = c.currentRoom();
    const engine::Value* v = room ? room->property("v") : nullptr;
    noRoom_ = !room;
    if (!v || !v->is<std::string>() || v->get<std::string>() != engine::Application::version()) leaveWith(kOtherVersion);
}

void ServerManager::start() {
    // Outside a room (the gate found none) there is nothing to leave: back to the menu now that the
    // scene is built.
    if (noRoom_) return toMainMenu(kOtherVersion);
    engine::GameObject* made =
        client().instantiate(pref_playerManager, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    myManager = made ? made->getComponent<PlayerManager>() : nullptr;
    saveLoadManager = SaveLoadManager::instance.get();
}

void ServerManager::spawnPlayer() {
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->spawnPlayer();
}

void ServerManager::toMainMenu(const std::string& reason) {
    std::string& shown = returnReason;
    if (shown.empty()) shown = reason;
    engine::Device::current().scenes().loadScene("MainMenu");
}

void ServerManager::leaveWith(const std::string& reason) {
    std::string& shown = returnReason;
    if (shown.empty()) shown = reason;
    leaveServer();
}

void ServerManager::leaveServer() {
    net::Client& c = client();
    if (!c.inRoom() || c.state() == net::ClientState::Leaving) return;
    postServerNotice(c.nickName() + " has left the server.");
    if (*OfflineMode::offline)
        c.disconnect();
    else
        c.leaveRoom();
}

void ServerManager::KickPlayer(const net::Player& player) {
    net::Client& c = client();
    if (!c.isMasterClient() || player.isLocal) return;
    if (ServerManager* manager = instance->get()) return manager->kickAfterStoring(player);
    c.closeConnection(player);
}

void ServerManager::kickAfterStoring(const net::Player& player) {
    if (kicks_.contains(player.actorNumber)) return;
    SaveLoadManager* keeper = SaveLoadManager::instance->get();
    // A player who never had a profile from this host has nothing here to lose.
    if (!keeper || !keeper->isBound(player.actorNumber)) {
        client().closeConnection(player);
        return;
    }
    kicks_[player.actorNumber] = engine::Device::current().time().unscaledTimeAsDouble() + visitorsWait;
    keeper->requestDataFromPlayer(player);
}

void ServerManager::closeKicked(std::int32_t actorNumber) {
    kicks_.erase(actorNumber);
    const net::Room* room = client().currentRoom();
    if (const net::Player* p = room ? room->player(actorNumber) : nullptr) client().closeConnection(*p);
}

void ServerManager::update() {
    if (kicks_.empty()) return;
    const double now = engine::Device::current().time().unscaledTimeAsDouble();
    std::vector<std::int32_t> due;
    for (const auto& [actor, until] : kicks_)
        if (now >= until) due.push_back(actor);
    for (std::int32_t actor : due) {
        engine::logWarning("Player " + std::to_string(actor) + " did not send its profile before the kick");
        closeKicked(actor);
    }
}

// ---- ServerManager: leaving after a save --------------------------------------------------------

void ServerManager::requestLeaveServer() {
    if (leaving_) return;
    SaveLoadManager* keeper = SaveLoadManager::instance->get();
    // Without a profile there is nothing of this player to save.
    if (!keeper || !keeper->hasProfile()) return leaveWith(kLeft);
    leaving_ = true;
    if (!client().offlineMode() && client().isMasterClient()) return startRoutine(storeVisitorsThenLeave());
    saveThenLeave();
}

void ServerManager::saveThenLeave() {
    SaveLoadManager* keeper = SaveLoadManager::instance->get();
    if (!keeper) return leaveWith(kLeft);
    // The host's (and single player's) confirmation comes within the save; a client's when the host
    // has written it. Subscribed once, and only until it fires.
    confirmSubscription_ = keeper->onSaveConfirm.add(*this, [this] {
        cancelLeave();
        leaveWith(kLeft);
    });
    keeper->savePlayerData();
}

void ServerManager::cancelLeave() {
    leaving_ = false;
    stopAllRoutines();
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->onSaveConfirm.remove(confirmSubscription_);
    confirmSubscription_ = 0;
}

engine::Routine ServerManager::storeVisitorsThenLeave() {
    SaveLoadManager* keeper = SaveLoadManager::instance->get();
    if (!keeper) co_return;
    // Every visitor's latest profile, so no one loses what it did since the last autosave.
    awaitedVisitors_.clear();
    if (const net::Room* room = client().currentRoom())
        for (std::int32_t actor : keeper->boundPlayers())
            if (const net::Player* p = room->player(actor); p && !p->isLocal) awaitedVisitors_.insert(actor);
    const std::size_t visitors = awaitedVisitors_.size();
    if (visitors > 0) keeper->requestDataFromPlayers();
    engine::Time& time = engine::Device::current().time();
    const double deadline = time.unscaledTimeAsDouble() + visitorsWait;
    while (!awaitedVisitors_.empty() && time.unscaledTimeAsDouble() < deadline) co_await engine::nextFrame();
    if (!awaitedVisitors_.empty())
        engine::logWarning(std::to_string(awaitedVisitors_.size()) + " of " + std::to_string(visitors) +
                           " visitors did not send their profiles before the host left");
    else if (visitors > 0)
        engine::logInfo("Stored the profiles of every visitor (" + std::to_string(visitors) + ") before leaving");
    saveThenLeave();
}
