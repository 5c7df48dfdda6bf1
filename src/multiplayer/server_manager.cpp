// ServerManager and PlayerManager: see server_manager.h.
#include "multiplayer/server_manager.h"

#include <glm/gtc/quaternion.hpp>

#include "data/offline_mode.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/scenes.h"
#include "engine/log.h"
#include "net/client.h"
#include "net/network_view.h"
#include "player/player_controller.h"
#include "player/room_hooks.h"
#include "player/save_load_manager.h"

void PlayerManager::awake() {
    const auto* view = gameObject().getComponent<net::NetworkView>();
    if (view && view->isMine()) myInstance = engine::Ref<PlayerManager>(this);
}

void PlayerManager::initializeDelegates() {
    if (localPlayer) localPlayer->OnDeath.add(*this, [this] { killPlayer(); });
}

void PlayerManager::killPlayer() {
    if (!localPlayer) return engine::logInfo("no local player");
    localPlayer->gameObject().setActive(false);
}

void ServerManager::awake() {
    instance = engine::Ref<ServerManager>(this);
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
    net::Client& client = net::Client::current();
    auto toMenu = [] { engine::Device::current().scenes().loadScene("MainMenu"); };
    client.onLeftRoom.add(*this, toMenu);
    client.onDisconnected.add(*this, [toMenu](net::DisconnectCause) { toMenu(); });
    // A new host is never taken over: everyone leaves.
    client.onMasterClientSwitched.add(*this, [this](const net::Player&) { leaveServer(); });
}

void ServerManager::requestLeaveServer() {
    SaveLoadManager* keeper = SaveLoadManager::instance->get();
    if (!keeper) return leaveServer();
    if (*OfflineMode::offline) {
        keeper->savePlayerData();
        return leaveServer();
    }
    keeper->onSaveConfirm.add(*this, [this] { leaveServer(); });
    keeper->savePlayerData();
}

void ServerManager::leaveServer() {
    net::Client& client = net::Client::current();
    engine::logInfo(client.nickName() + " has left the server.");
    if (*OfflineMode::offline)
        client.disconnect();
    else
        client.leaveRoom();
}

void ServerManager::start() {
    engine::GameObject* made =
        net::Client::current().instantiate(pref_playerManager, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    myManager = made ? made->getComponent<PlayerManager>() : nullptr;
    saveLoadManager = SaveLoadManager::instance.get();
}

void ServerManager::spawnPlayer() {
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->spawnPlayer();
}
