// SaveLoadManager: the game scene's keeper of player data. The host holds the world with every
// player's profile; a joining client asks it for its own, the character is spawned from it, and
// every save goes through the host into the world file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "data/save/player_profile.h"
#include "data/save/save_data.h"
#include "data/save_load/save_events.h"
#include "data/save_load/save_ui.h"
#include "engine/device.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/status.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "net/network_view.h"
#include "player/profile_keys.h"

// One per game scene, with a scene view (the same id on every device). The room's master client is
// the host: it alone has the world (SaveData::current()); every device has its own player's profile
// in PlayerProfile::current(), matched to the world's entries by exact equality of the player id.
//
// Calls, on the scene view; a profile record travels as its fourteen elements, which the receiver
// takes as one object array:
//   "sendPlayerData" (text playerId, text deviceKey)
//                                       to the master   a client asks for its profile
//   "receivePlayerData" (record)        to all          the host's answer; the asker keeps it
//   "receivePlayerDataRefusal" (text reason)
//                                       to the sender   the host will not give that profile to it
//   "saveDataForPlayer" (record)        to the master   a client's save; the host stores it
//   "receiveSaveConfirmation" (text id) to all          the host has written that profile
//   "receiveSaveRefusal" (text reason)  to the sender   the host refused or could not write a save
//   "sendPlayerData" ()                 to all          the host collects every profile (autosave);
//                                       or to one       before a kick, that player's
//   "receiveDataFromPlayer" (record)    to the master   each device's answer; stored, not confirmed
//
// Who may send what: the answers and the collection are obeyed only from the room's master client.
// The host binds each player to the id it first asked for and stores a profile from that player only
// under that id; a record claiming another id is refused and logged. Online, each stored profile
// also belongs to the device that first asked for it: the request carries the device's key
// (deviceKey(), a secret of that device), and the host refuses a name bound to another key
// (ProfileKeys, in a file beside the world file). Single player binds nothing.
//
// Saving: onDataSave lets every component write its state into the current records, then the host
// replaces the matching entries of the world and rewrites the world file; a save is confirmed
// (onSaveConfirm, and "receiveSaveConfirmation" to a client) only once the file is written. The
// host answers every client's save: a save it refuses or cannot write gets "receiveSaveRefusal"
// with the reason, and a client that hears nothing within saveAnswerTimeout gives up waiting. Either
// way the client's buttons come back and the reason shows as a notification. Until
// the local character has been spawned in this scene nothing holds the profile's items, so a save
// then keeps the inventory, clothing and hotbar it has instead of taking the empty ones.
class PlayerController;

class SaveLoadManager final : public SaveEvents, public net::RpcHandlers {
public:
    static inline engine::DeviceLocal<engine::Ref<SaveLoadManager>> instance;

    engine::Ref<engine::Button> spawnButton;  // the start screen's spawn button
    engine::Ref<engine::Text> spawnText;      // its label
    std::string _playerId;                    // this device's player id, resolved at creation
    std::string pref_playerGO = "pref_playerGO";  // the networked character's prefab
    engine::Ref<SaveUI> saveUI;               // found on the same object at creation
    const SaveData* debugData = nullptr;      // SaveData::current(), refreshed every frame; for inspection
    float saveAnswerTimeout = 20.0f;          // seconds a client waits for the host's answer to a save

    // A save of this device was not done: a client's refused or unanswered save, or the host's own
    // save that could not be written. The reason is already shown to the player.
    engine::Event<const std::string&> onSaveRefused;
    // Client: the host will not give this device its profile (the reason, escaped for a label).
    engine::Event<const std::string&> onPlayerDataRefused;
    // Host: a visitor's answer to the collection of every profile was handled (stored or refused).
    engine::Event<const net::Player&> onPlayerDataCollected;

    SaveLoadManager();

    // This device has its profile (from the world, or from the host).
    bool hasProfile() const { return profileReady_; }
    // Host: the visitors that asked for a profile, by actor number.
    std::vector<std::int32_t> boundPlayers() const;
    bool isBound(std::int32_t actorNumber) const { return boundIds_.contains(actorNumber); }

    // onDataSave, then the host stores its own profile, a client sends it to the host.
    void savePlayerData();
    // Sends "saveDataForPlayer" with the current profile; the save buttons read "Saving...".
    void sendSaveRequest();
    // Host: every entry of the world with the profile's id is replaced by it, the world file is
    // rewritten, and only then onSaveConfirm is raised. False (logged) elsewhere or when the file
    // cannot be written.
    bool _updatePlayerData(const PlayerProfile& profile);
    // Rewrites the whole world file.
    engine::Status saveServerData();
    // Host: PlayerProfile::current() = its own entry of the world; client: requestPlayerData().
    void loadPlayerData();
    void requestPlayerData();
    // The world's first entry with the id; a new one, placed at a spawn point, when there is none.
    // Null on a device that is not the host. The pointer is valid until the world's list changes.
    PlayerProfile* getOrCreateProfile(const std::string& playerId);
    // Host only: a new profile with the id, appended to the world (it reaches the file with the
    // next save). Null elsewhere.
    PlayerProfile* createPlayerProfile(const std::string& playerId);
    // At a spawn point with health 100, marked spawned.
    static void placeAtSpawn(PlayerProfile& profile);
    // The instance-id counter and the clock from the world.
    engine::Status loadServerData();
    // Creates (or moves) the local character and restores it from the current profile; any error
    // disconnects. Nothing happens before the profile is there, and a second call in the frame of a
    // spawn does nothing (the new character registers itself only when it starts). An item record
    // of the profile that does not read is skipped and logged; a pose with no meaning stands.
    void spawnPlayer();
    // Sends the argument-less "sendPlayerData" to all.
    void requestDataFromPlayers();
    // The same to one player: only its profile comes back.
    void requestDataFromPlayer(const net::Player& player);
    // The spawn button: enabled "Spawn", or disabled "Receiving data...". False when the button or
    // its label is missing.
    bool setSpawnReady(bool ready);
    // The spawn button: disabled "Spawning player...", or enabled "Spawn".
    void setSpawningState(bool spawning);
    // A saved position under the terrain comes up to 0.2 above it (and onto static scenery standing
    // there); any other position is kept.
    static glm::vec3 snapToGround(glm::vec3 position);

protected:
    // Resolves the player id, finds saveUI, publishes itself, disables the spawn button.
    void awake() override;
    // Host: loads the world's server values and its own profile; when the world's values cannot be
    // restored it shows the failure on the spawn button, offers no spawn and leaves the room.
    // Client: asks the host.
    void start() override;
    void update() override;

private:
    static bool isHost();
    net::NetworkView* view() const { return view_.get(); }
    // onDataSave, keeping the stored items while the character has not been restored.
    void collectData();
    void giveStarterKit();
    // The id a player may store profiles under; binds an unbound player to `playerId`.
    bool bind(const net::Player& sender, const std::string& playerId);
    bool mayStore(const net::Player& sender, const std::optional<std::string>& playerId, std::string_view call) const;
    // A profile read from a received record, its item records included, or none (logged).
    std::optional<PlayerProfile> readRecord(const engine::ObjectArray& record, const net::Player& sender,
                                            std::string_view call) const;
    // Host: tells the client whose save it refused why.
    void refuseSave(const net::Player& sender, const std::string& reason);
    // Client: the save is over without a confirmation; the buttons come back and the reason shows.
    void saveNotDone(const std::string& reason);

    // Host: whether the sender may have that profile; a refusal is answered with its reason.
    bool mayClaim(const net::Player& sender, const std::string& playerId, const std::string& key);

    void sendPlayerDataRpc(const std::string& playerId, const std::string& key, const net::RpcInfo& info);
    void receivePlayerDataRefusal(const std::string& reason, const net::RpcInfo& info);
    void collectPlayerDataRpc(const net::RpcInfo& info);
    void receivePlayerData(const engine::ObjectArray& record, const net::RpcInfo& info);
    void saveDataForPlayer(const engine::ObjectArray& record, const net::RpcInfo& info);
    void receiveSaveConfirmation(const std::string& playerId, const net::RpcInfo& info);
    void receiveSaveRefusal(const std::string& reason, const net::RpcInfo& info);
    void receiveDataFromPlayer(const engine::ObjectArray& record, const net::RpcInfo& info);

    engine::Ref<net::NetworkView> view_;
    std::map<std::int32_t, std::string> boundIds_;  // host: the id each player asked for first
    std::optional<ProfileKeys> keys_;               // host, online: loaded with the first request
    bool profileReady_ = false;     // PlayerProfile::current() holds this player's profile
    bool characterRestored_ = false;  // the local character has been restored from it in this scene
    std::optional<double> saveDeadline_;  // client: when a save still unanswered is given up
    int spawnFrame_ = -1;                 // the frame of the last spawn
    engine::Ref<PlayerController> made_;  // the character this manager made, until it registers
};
