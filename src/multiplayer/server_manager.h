// ServerManager and PlayerManager: the game scene's room life. The version gate, this device's
// player manager, spawning, saving on focus changes and before leaving, kicking, and the way back
// to the main menu with the reason for it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/component.h"
#include "engine/device.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace net {
struct Player;
}

class PlayerController;
class SaveLoadManager;

// One per player in the room, on a networked object owned by that player's device: every device
// makes its own and has a copy of everyone else's. The copy this device owns knows the local
// character and announces its player's joining and dying.
class PlayerManager : public engine::Component {
public:
    // The copy whose network view is this device's own.
    static inline engine::DeviceLocal<engine::Ref<PlayerManager>> myInstance;

    engine::Ref<PlayerController> localPlayer;  // set by the local character when it starts

    // killPlayer joins the local character's OnDeath.
    void initializeDelegates();
    // Hides the local character ("no local player" when there is none) and announces the death.
    void killPlayer();

protected:
    void awake() override;
    // The copy this device owns announces "<nick name> has joined the server!".
    void start() override;
};

// The game scene's room manager. Every way out of the room (leaving, a lost connection, a kick,
// the host's leaving, a room of another version, a refused profile) loads "MainMenu", which shows
// returnReason.
class ServerManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<ServerManager>> instance;
    // Why this device last went back to the main menu; the menu shows it, then empties it.
    static inline engine::DeviceLocal<std::string> returnReason;

    std::string pref_playerManager = "pref_playerManager";  // the networked PlayerManager's prefab
    engine::Ref<SaveLoadManager> saveLoadManager;
    engine::Ref<PlayerManager> myManager;
    // How long a leaving host waits for its visitors' profiles before it goes anyway, and a kicking
    // host for the kicked player's.
    float visitorsWait = 5.0f;

    // The start screen's spawn button.
    void spawnPlayer();
    // The in-game menu's leave button: saves first. A client leaves once the host has confirmed its
    // save, or stays (told why) when the save is refused or unanswered; the host first collects and
    // stores every visitor's profile, then its own; in single player the device leaves right after
    // saving. While a leave is under way a second press does nothing.
    void requestLeaveServer();
    // Announces "<nick name> has left the server."; then single player disconnects (ending offline
    // play), online the device leaves the room. Either way the callback that follows loads "MainMenu".
    void leaveServer();
    // Master client only: the room service closes that player's connection. Nothing elsewhere. A
    // player who has its profile from this host is first asked for it, and the host stores what it
    // sends, so nothing done since the last autosave is lost; one who does not answer within
    // visitorsWait is removed all the same. A second kick while one is under way changes nothing.
    static void KickPlayer(const net::Player& player);

    // A leave request is waiting for a save (or, on the host, for the visitors' profiles).
    bool leaving() const { return leaving_; }

protected:
    // The version gate, kicking allowed, the room callbacks, and the player layer's questions about
    // the local character.
    void awake() override;
    // Creates this device's PlayerManager over the network.
    void start() override;
    // Host: removes the kicked players whose wait for their profile is over.
    void update() override;

private:
    // Leaves the room (or ends single player) with `reason` for the main menu.
    void leaveWith(const std::string& reason);
    // Back to the main menu; a reason already given is kept.
    void toMainMenu(const std::string& reason);
    void cancelLeave();
    engine::Routine storeVisitorsThenLeave();
    void saveThenLeave();
    // Host: the kick of a player, after its profile has been stored.
    void kickAfterStoring(const net::Player& player);
    void closeKicked(std::int32_t actorNumber);

    bool noRoom_ = false;  // the scene started outside any room
    bool leaving_ = false;
    engine::Event<>::Subscription confirmSubscription_ = 0;
    std::set<std::int32_t> awaitedVisitors_;  // host, leaving: visitors whose profile is not in yet
    std::map<std::int32_t, double> kicks_;    // host: kicked players whose profile is awaited, until when
};
