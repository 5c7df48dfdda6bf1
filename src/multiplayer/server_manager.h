// ServerManager and PlayerManager: the game scene's room life as far as the character's spawn and
// death reach it.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/device.h"
#include "engine/object.h"

class PlayerController;
class SaveLoadManager;

// One per player in the room, on a networked object owned by that player's device: every device
// makes its own and has a copy of everyone else's. The copy this device owns knows the local
// character.
class PlayerManager : public engine::Component {
public:
    // The copy whose network view is this device's own.
    static inline engine::DeviceLocal<engine::Ref<PlayerManager>> myInstance;

    engine::Ref<PlayerController> localPlayer;  // set by the local character when it starts

    // killPlayer joins the local character's OnDeath.
    void initializeDelegates();
    // Hides the local character ("no local player" when there is none).
    void killPlayer();

protected:
    void awake() override;
};

// The game scene's room manager.
class ServerManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<ServerManager>> instance;

    std::string pref_playerManager = "pref_playerManager";  // the networked PlayerManager's prefab
    engine::Ref<SaveLoadManager> saveLoadManager;
    engine::Ref<PlayerManager> myManager;

    // The start screen's spawn button.
    void spawnPlayer();
    // The in-game menu's leave button: saves first. Online the device leaves once the host has
    // confirmed the save (at once on the host); in single player it leaves right after saving.
    void requestLeaveServer();
    // Single player disconnects (ending offline play); online the device leaves the room. Either way
    // the callback that follows loads "MainMenu".
    void leaveServer();

protected:
    // Publishes the manager, answers the player layer's questions about the local character, and
    // returns to the main menu when the room is left, the connection ends or the host changes.
    void awake() override;
    // Creates this device's PlayerManager over the network.
    void start() override;
};
