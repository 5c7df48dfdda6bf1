// SaveLoadManager: see save_load_manager.h.
#include "player/save_load_manager.h"

#include <stdexcept>
#include <utility>

#include "data/items/instance_ids_manager.h"
#include "data/items/items_database.h"
#include "data/save/serialization_manager.h"
#include "data/shared_statics.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/rich_text.h"
#include "engine/utf8.h"
#include "net/client.h"
#include "net/senders.h"
#include "player/character_parts.h"
#include "player/clothing.h"
#include "player/hud.h"
#include "player/inventory.h"
#include "player/player_controller.h"
#include "player/room_hooks.h"
#include "world/environment_manager.h"
#include "world/spawn_points.h"

namespace {

// Moves player profiles between the host's world, the device's current profile and the spawned
// character. At scene start the host restores the world's values and copies its own profile from
// the world's list, while a client asks the host and waits for receivePlayerData; both routes set
// profileReady_, without which spawnPlayer and savePlayerData do nothing. A save runs collectData
// first, then either _updatePlayerData on the host or a call to the host, with saveDeadline_
// running until an answer arrives or update() gives up. On the host, a profile request passes
// mayClaim and bind, which fills boundIds_, and mayStore later checks received records against
// that map.
std::string describe(const net::Player& player) { return "player " + std::to_string(player.actorNumber); }

// A reason from the host, shown as plain text and only as much as a notification holds.
std::string shownReason(const std::string& reason) {
    constexpr std::size_t kMaxReason = 200;
    // The cut comes before the escaping, so it cannot split an escape in half; the escaped text
    // may therefore end up longer than kMaxReason.
    return engine::escapeRichText(std::string(engine::utf8::cut(reason, kMaxReason)));
}

// A required part of the spawn; its absence is an error of the spawn.
template <class T>
T& require(T* part, const char* what) {
    // The throw is caught in spawnPlayer, which logs the message and disconnects. Use this where
    // that try block is active, as giveStarterKit does.
    if (!part) throw std::runtime_error(std::string("no ") + what);
    return *part;
}

}  // namespace

SaveLoadManager::SaveLoadManager() {
    // Two handlers share this name and differ in their arguments: two texts ask the host for a
    // profile, an empty list asks a device to hand over its own. Changing either signature changes
    // which calls reach it.
    registerRpc("sendPlayerData", &SaveLoadManager::sendPlayerDataRpc);
    registerRpc("sendPlayerData", &SaveLoadManager::collectPlayerDataRpc);
    registerRpc("receivePlayerData", &SaveLoadManager::receivePlayerData);
    registerRpc("receivePlayerDataRefusal", &SaveLoadManager::receivePlayerDataRefusal);
    registerRpc("saveDataForPlayer", &SaveLoadManager::saveDataForPlayer);
    registerRpc("receiveSaveConfirmation", &SaveLoadManager::receiveSaveConfirmation);
    registerRpc("receiveSaveRefusal", &SaveLoadManager::receiveSaveRefusal);
    registerRpc("receiveDataFromPlayer", &SaveLoadManager::receiveDataFromPlayer);
}

// Asked anew on each call instead of being stored, because the answer can change while the scene
// runs, for example after a disconnect.
bool SaveLoadManager::isHost() { return net::Client::current().isMasterClient(); }

// ---- Scene start --------------------------------------------------------------------------------

void SaveLoadManager::awake() {
    SaveEvents::awake();
    net::Client& client = net::Client::current();
    // Offline the id is the client's nickname, online it is the name kept in the preferences. It
    // has to be set before start(), which looks up or requests the profile under it.
    _playerId = client.offlineMode() ? client.nickName()
                                     : engine::Device::current().prefs().getString(PrefKeys::usernameKey);
    view_ = gameObject().getComponent<net::NetworkView>();
    saveUI = gameObject().getComponent<SaveUI>();
    instance = engine::Ref<SaveLoadManager>(this);
    // A player who leaves gives up the id it was bound to. The service may give its actor number to a
    // later joiner, but only after this notice of its leaving has arrived.
    client.onPlayerLeftRoom.add(*this, [this](const net::Player& player) { boundIds_.erase(player.actorNumber); });
    // The button stays disabled until start() enables it on the host or receivePlayerData does on
    // a client. The result is ignored here; receivePlayerData is the place that leaves the room
    // when the button is missing.
    setSpawnReady(false);
}

void SaveLoadManager::start() {
    if (!isHost()) return loadPlayerData();
    if (engine::Status s = loadServerData(); !s) {
        // Nothing can be played in this world: say so where the spawn would be, then leave. Once
        // disconnected this device is no host, so it must not go on to ask for its profile.
        engine::logError("Could not restore the world's server data: " + s.error());
        if (spawnButton) spawnButton->setInteractable(false);
        if (spawnText) spawnText->setText("The world could not be loaded");
        net::Client::current().disconnect();
        return;
    }
    setSpawnReady(true);
    loadPlayerData();
}

void SaveLoadManager::update() {
    debugData = &SaveData::current();
    // Unscaled time keeps the wait the same length when the game's time scale changes or is zero.
    // saveNotDone clears the deadline, so one unanswered save is reported once and not again on
    // the next frame.
    if (saveDeadline_ && engine::Device::current().time().unscaledTimeAsDouble() >= *saveDeadline_)
        saveNotDone("the host did not answer");
}

engine::Status SaveLoadManager::loadServerData() {
    const ServerSaveData& server = SaveData::current().serverData;
    InstanceIdsManager::instance_id = server.itemInstanceId;
    EnvironmentManager* clock = EnvironmentManager::instance->get();
    // start() treats this failure as fatal and disconnects, so a scene without the clock object
    // cannot be hosted.
    if (!clock) return engine::Status::failure("the scene has no EnvironmentManager");
    clock->SetTime(server.time);
    clock->SyncServerTime();
    return engine::Status::success();
}

void SaveLoadManager::loadPlayerData() {
    if (!isHost()) return requestPlayerData();
    // The host's own name is bound like a visitor's: a character a visitor's device owns is not the
    // host's to take.
    net::Player self;
    self.nickName = _playerId;
    // The local mark makes mayClaim report a refusal through onPlayerDataRefused instead of a
    // call, and keeps its log from printing the actor number, which is not set here.
    self.isLocal = true;
    if (!mayClaim(self, _playerId, deviceKey())) return;
    if (PlayerProfile* own = getOrCreateProfile(_playerId)) {
        // The current profile is a copy of the world's entry. Play changes the copy, and the world
        // sees the changes when _updatePlayerData writes them back; the copy also stays valid when
        // the world's list grows and moves its entries.
        PlayerProfile::current(std::make_shared<PlayerProfile>(*own));
        profileReady_ = true;
    }
}

void SaveLoadManager::requestPlayerData() {
    if (view())
        view()->rpc("sendPlayerData", net::RpcTarget::MasterClient, {engine::Value(_playerId), engine::Value(deviceKey())});
}

PlayerProfile* SaveLoadManager::getOrCreateProfile(const std::string& playerId) {
    if (!isHost()) return nullptr;
    // The first match wins here, whereas _updatePlayerData overwrites all matches. If two entries
    // had the id "ana", the first would be loaded, and the next save would make both equal. An
    // entry without an id matches no text, not even an empty one.
    for (PlayerProfile& profile : SaveData::current().AllPlayerData)
        if (profile.playerId == playerId) return &profile;
    PlayerProfile* created = createPlayerProfile(playerId);
    if (created) placeAtSpawn(*created);
    return created;
}

PlayerProfile* SaveLoadManager::createPlayerProfile(const std::string& playerId) {
    if (!isHost()) return nullptr;
    PlayerProfile profile;
    profile.playerId = playerId;
    std::vector<PlayerProfile>& all = SaveData::current().AllPlayerData;
    // push_back may move the whole list to new storage, so pointers and references to entries
    // taken before this call must not be used after it. The returned pointer is taken after the
    // append for that reason.
    all.push_back(std::move(profile));
    return &all.back();
}

// Sets just these three fields; the rest of a new profile, such as hunger and thirst, keeps the
// values PlayerProfile starts with.
void SaveLoadManager::placeAtSpawn(PlayerProfile& profile) {
    profile.position = SpawnPoints::GetSpawnPoint();
    profile.health = 100;
    profile.spawned = true;
}

// ---- Spawn button -------------------------------------------------------------------------------

bool SaveLoadManager::setSpawnReady(bool ready) {
    if (!spawnButton || !spawnText) {
        engine::logError("SaveLoadManager has no spawn button");
        return false;
    }
    spawnButton->setInteractable(ready);
    spawnText->setText(ready ? "Spawn" : "Receiving data...");
    return true;
}

// Each widget is handled on its own: a missing one is passed over silently, where setSpawnReady
// logs an error and touches neither.
void SaveLoadManager::setSpawningState(bool spawning) {
    if (spawnButton) spawnButton->setInteractable(!spawning);
    if (spawnText) spawnText->setText(spawning ? "Spawning player..." : "Spawn");
}

// ---- Spawning -----------------------------------------------------------------------------------

glm::vec3 SaveLoadManager::snapToGround(glm::vec3 position) {
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    engine::RaycastHit terrain;
    // The ray starts 300 above the position and runs 1000 down, so it finds terrain from 300 above
    // to 700 below. With y = 5 and terrain at 8 the result is 8.2; with terrain at 4 the position
    // stays at 5. The negated comparison also returns the position unchanged when a height is not
    // a number.
    if (!engine::physics().raycast(position + glm::vec3(0.0f, 300.0f, 0.0f), down, terrain, 1000.0f,
                                   LayerMasks::terrainOnly) ||
        !(terrain.point.y > position.y))
        return position;
    position.y = terrain.point.y + 0.2f;
    engine::RaycastHit scenery;
    // Starts 1.8 above the raised position, so that scenery higher than that, such as a roof, is
    // not taken for the floor. From y = 8.2 the ray runs from 10.0 down to 0.0: a floor at 9 gives
    // 9.2, while a roof at 12 lies above the start.
    if (engine::physics().raycast(position + glm::vec3(0.0f, 1.8f, 0.0f), down, scenery, 10.0f,
                                  LayerMasks::staticStuffMask))
        position.y = scenery.point.y + 0.2f;
    return position;
}

void SaveLoadManager::spawnPlayer() {
    if (!profileReady_) return engine::logInfo("No profile to spawn from yet");
    const int frame = engine::Device::current().time().frameCount();
    // spawnFrame_ starts at -1, so a spawn in frame 0 passes. Two calls in frame 840 spawn once; a
    // call in frame 841 goes through and moves the existing character instead of making a second
    // one.
    if (frame == spawnFrame_) return engine::logInfo("The player is already spawning in this frame");
    spawnFrame_ = frame;
    try {
        setSpawningState(true);
        PlayerProfile& profile = PlayerProfile::current();
        const glm::vec3 position = snapToGround(profile.position);
        const glm::quat rotation = engine::euler(profile.rotation);

        // A character made here registers with the player manager when it starts; until then it is
        // still this device's character.
        PlayerController* player = RoomHooks::current->localPlayer();
        // made_ covers the gap between instantiate and registration. Without it, a second spawn in
        // that gap would find no local player and create another networked character.
        if (!player) player = made_.get();
        if (!player) {
            engine::GameObject* made = net::Client::current().instantiate(pref_playerGO, position, rotation);
            player = made ? made->getComponent<PlayerController>() : nullptr;
            made_ = engine::Ref<PlayerController>(player);
        } else {
            player->transform().setPosition(position);
            player->transform().setRotation(rotation);
            if (FirstPersonController* movement = player->fpsControllerComponent.get()) movement->Teleported();
        }
        if (!player) return;  // the button stays at "Spawning player..."
        engine::GameObject& character = player->gameObject();

        // The pose is a plain number from the record, so it is compared before the cast; any
        // number other than these two becomes stand.
        const bool knownPose = profile.pose == static_cast<std::int32_t>(PlayerPose::stand) ||
                               profile.pose == static_cast<std::int32_t>(PlayerPose::crouch);
        require(character.getComponent<PoseManager>(), "PoseManager on the character")
            .SetPose(knownPose ? static_cast<PlayerPose>(profile.pose) : PlayerPose::stand);
        player->setHealth(profile.health);
        player->SetHunger(static_cast<float>(profile.hunger));
        player->SetThirst(static_cast<float>(profile.thirst));
        player->SetInfection(static_cast<float>(profile.infection));
        // The optional must hold a value before it is dereferenced in the next step, so an absent
        // array gets a one-element placeholder. `profile` refers to the current profile itself, so
        // the placeholder stays in it. Clothing, inventory and hotbar below follow the same
        // pattern.
        if (!profile.effects) profile.effects = engine::IntArray{0};
        require(character.getComponent<EffectManager>(), "EffectManager on the character").DeserializeData(*profile.effects);
        if (!profile.clothing) profile.clothing = engine::ObjectArray{engine::Value()};
        require(character.getComponent<ClothingManager>(), "ClothingManager on the character")
            .DeserializeData(*profile.clothing);
        if (!profile.inventory) profile.inventory = engine::ObjectArray{engine::Value()};
        require(InventoryManager::instance->get(), "InventoryManager").deserializeData(*profile.inventory);
        if (!profile.hotbar) profile.hotbar = engine::IntArray{-1};
        require(HotbarManager::instance->get(), "HotbarManager").DeserializeData(*profile.hotbar);
        // Set once all the parts above have been restored; if one of them throws, the flag keeps
        // its earlier value. On a first spawn that means collectData still preserves the stored
        // items. It is set before the starter kit is given, so that a save from then on takes the
        // kit's items.
        characterRestored_ = true;
        MinimapScript::localPlayer = engine::Ref<engine::Transform>(character.transform());
        // Must follow the inventory's deserializeData, so that the kit is added to the restored
        // items.
        giveStarterKit();
        character.setActive(true);
        require(player->pv.get(), "network view on the character")
            .rpcReplacingBuffered("SpawnRpc", net::RpcTarget::OthersBuffered);
        setSpawningState(false);
        require(PlayerCanvas::instance->get(), "PlayerCanvas").hideStartScreen();
    } catch (const std::exception& e) {
        // Reached by a part that require() finds missing as well as by a standard exception from
        // one of the restoring calls, so the message may name either.
        engine::logError(std::string("Error spawning the player: ") + e.what());
        net::Client::current().disconnect();
    }
}

void SaveLoadManager::giveStarterKit() {
    if (!isHost()) return;
    ServerSaveData& server = SaveData::current().serverData;
    // The kit is for single-player worlds whose startKit flag is still set. The flag is cleared
    // before the items are added and belongs to the world's server data, so a respawn gives
    // nothing more, and the next written save carries that into later sessions.
    if (server.multiplayer || !server.startKit) return;
    server.startKit = false;
    InventoryManager& inventory = require(InventoryManager::instance->get(), "InventoryManager");
    for (const std::shared_ptr<const Item>& definition : RoomHooks::current->starterKit())
        inventory.addItem(itemsDatabase::ConstructItemInstance(definition));
}

// ---- Saving -------------------------------------------------------------------------------------

void SaveLoadManager::collectData() {
    PlayerProfile& profile = PlayerProfile::current();
    // Taken before the event, because its listeners write into the current profile and would
    // replace these three with empty ones while no character holds the items.
    const auto inventory = profile.inventory;
    const auto clothing = profile.clothing;
    const auto hotbar = profile.hotbar;
    onDataSave.raise();
    if (characterRestored_) return;
    // Fetched again because current() can be pointed at another object, as loadPlayerData does; a
    // reference from before the event might not be the record that gets saved.
    PlayerProfile& collected = PlayerProfile::current();
    collected.inventory = inventory;
    collected.clothing = clothing;
    collected.hotbar = hotbar;
}

void SaveLoadManager::savePlayerData() {
    // Before the profile has arrived, the current record does not hold this player's data, and
    // storing it would overwrite the real entry in the world.
    if (!profileReady_) return engine::logInfo("No profile to save yet");
    collectData();
    if (!isHost()) return sendSaveRequest();
    if (!_updatePlayerData(PlayerProfile::current())) saveNotDone("the world could not be written");
}

void SaveLoadManager::sendSaveRequest() {
    if (view()) view()->rpc("saveDataForPlayer", net::RpcTarget::MasterClient, PlayerProfile::current().toObjectArray());
    if (saveUI) saveUI->setSavingState(true);
    // With the default timeout, a save sent at 100.0 is given up in the first frame at or after
    // 120.0. Saving again before the answer moves the deadline forward. It is set even when there
    // is no view to send through, so the buttons still come back.
    saveDeadline_ = engine::Device::current().time().unscaledTimeAsDouble() + saveAnswerTimeout;
}

void SaveLoadManager::saveNotDone(const std::string& reason) {
    // Cleared before the event at the end, so that a listener which starts a new save there keeps
    // the new deadline. `reason` goes into the notification as it is, so text received from the
    // host must pass through shownReason first.
    saveDeadline_.reset();
    if (saveUI) saveUI->setSavingState(false);
    engine::logWarning("The save was not done: " + reason);
    if (PlayerNotifications* notifications = PlayerNotifications::instance->get())
        notifications->AddNotification("Not saved: " + reason);
    onSaveRefused.raise(reason);
}

bool SaveLoadManager::_updatePlayerData(const PlayerProfile& profile) {
    if (!isHost()) return false;
    const PlayerProfile stored = profile;  // `profile` may be one of the entries replaced below
    for (PlayerProfile& entry : SaveData::current().AllPlayerData)
        if (entry.playerId == stored.playerId) entry = stored;
    // The entries in memory are already replaced at this point. If the write fails they stay
    // replaced, and the next successful save of any player puts them into the file.
    if (engine::Status s = saveServerData(); !s) {
        engine::logError("The world could not be saved: " + s.error());
        return false;
    }
    // Raised on the host for any stored profile, a client's save or a collected answer included,
    // and not just for the host's own save.
    onSaveConfirm.raise();
    return true;
}

engine::Status SaveLoadManager::saveServerData() {
    const SaveData& world = SaveData::current();
    if (!world.saveName) return engine::Status::failure("the world has no name");
    return SerializationManager::save(*world.saveName, world);
}

void SaveLoadManager::requestDataFromPlayers() {
    // The target includes the host itself, which answers through collectPlayerDataRpc like the
    // others; mayStore accepts that answer under the host's own _playerId.
    if (view()) view()->rpc("sendPlayerData", net::RpcTarget::All);
}

void SaveLoadManager::requestDataFromPlayer(const net::Player& player) {
    if (view()) view()->rpc("sendPlayerData", player);
}

// ---- Calls --------------------------------------------------------------------------------------

std::vector<std::int32_t> SaveLoadManager::boundPlayers() const {
    // The numbers come out in ascending order, since boundIds_ is a sorted map. The host is not
    // among them, because bind returns before adding a local sender.
    std::vector<std::int32_t> players;
    for (const auto& [actor, id] : boundIds_) players.push_back(actor);
    return players;
}

bool SaveLoadManager::mayClaim(const net::Player& sender, const std::string& playerId, const std::string& key) {
    if (net::Client::current().offlineMode()) return true;  // single player binds nothing
    std::string refusal;
    if (!isDeviceKey(key)) {
        refusal = "Your request carries no device key.";
    } else {
        if (!keys_) {
            // The keys are loaded once, on the first request that carries a valid key, and then
            // kept in keys_. A world without a name has no file to load from and starts with an
            // empty set.
            const std::optional<std::string>& world = SaveData::current().saveName;
            keys_ = world ? ProfileKeys::load(*world) : ProfileKeys();
        }
        bool stored = false;
        // Tells the claim whether the world already holds a character under this name, which is a
        // separate question from whether a key is bound to it.
        for (const PlayerProfile& profile : SaveData::current().AllPlayerData) stored = stored || profile.playerId == playerId;
        switch (keys_->claim(playerId, key, stored)) {
            case ProfileKeys::Claim::granted: return true;
            case ProfileKeys::Claim::taken: refusal = "The name \"" + playerId + "\" is taken on this server."; break;
            case ProfileKeys::Claim::unreadable:
                refusal = "This server cannot tell whose character \"" + playerId + "\" is.";
                break;
            case ProfileKeys::Claim::refused: refusal = "The name \"" + playerId + "\" cannot be used on this server."; break;
        }
    }
    engine::logError("Refused the profile of \"" + playerId + "\" to " +
                       (sender.isLocal ? std::string("this device") : describe(sender)) + ": " + refusal);
    if (sender.isLocal) {
        onPlayerDataRefused.raise(shownReason(refusal));
    } else if (view()) {
        // The reason travels unescaped; the receiving device shortens and escapes it in
        // receivePlayerDataRefusal. The local branch has no such step after it and does this
        // itself.
        view()->rpc("receivePlayerDataRefusal", sender, {engine::Value(refusal)});
    }
    return false;
}

bool SaveLoadManager::bind(const net::Player& sender, const std::string& playerId) {
    if (sender.isLocal) return true;
    // try_emplace leaves an existing entry alone, so the first id stays. If actor 3 asks for
    // "ana", a repeated "ana" passes, while a later "ben" is refused and the entry remains "ana".
    auto [bound, added] = boundIds_.try_emplace(sender.actorNumber, playerId);
    if (added || bound->second == playerId) return true;
    engine::logError("Refused \"sendPlayerData\" for \"" + playerId + "\" from " + describe(sender) +
                     ": it asked for \"" + bound->second + "\" before");
    return false;
}

bool SaveLoadManager::mayStore(const net::Player& sender, const std::optional<std::string>& playerId,
                               std::string_view call) const {
    std::optional<std::string> allowed;
    if (sender.isLocal) {
        allowed = _playerId;
    } else if (auto bound = boundIds_.find(sender.actorNumber); bound != boundIds_.end()) {
        allowed = bound->second;
    }
    // The test of `allowed` is needed because two empty optionals compare equal: without it, a
    // record with no id from a player who never asked for a profile would be accepted.
    if (allowed && playerId == allowed) return true;
    engine::logError("Refused \"" + std::string(call) + "\" from " + describe(sender) + ": its record is for \"" +
                     playerId.value_or("") + "\", " +
                     (allowed ? "but the player asked for \"" + *allowed + "\"" : std::string("but the player never asked for a profile")));
    return false;
}

std::optional<PlayerProfile> SaveLoadManager::readRecord(const engine::ObjectArray& record, const net::Player& sender,
                                                         std::string_view call) const {
    PlayerProfile profile;
    engine::Status read = profile.fromObjectArray(record);
    // The item records too: one that cannot be read would make every later spawn of the player fail.
    try {
        // The item checks run only on a record that was read so far, and they report through an
        // exception, which is turned into the same failure status. An absent inventory or clothing
        // is accepted, since spawnPlayer fills it in.
        if (read && profile.inventory) itemsDatabase::checkRecords(*profile.inventory);
        if (read && profile.clothing) itemsDatabase::checkRecords(*profile.clothing);
    } catch (const ItemDataError& e) {
        read = engine::Status::failure(e.what());
    }
    if (!read) {
        engine::logError("Refused \"" + std::string(call) + "\" from " + describe(sender) + ": " + read.error());
        return std::nullopt;
    }
    return profile;
}

void SaveLoadManager::sendPlayerDataRpc(const std::string& playerId, const std::string& key, const net::RpcInfo& info) {
    if (isHost()) {
        // A player binds once: its first request is checked against the keys, a later one only
        // against the id it asked for first.
        const bool claimed = boundIds_.contains(info.sender.actorNumber);
        // Actor 4 asking for "ana" first goes through mayClaim and is then bound. If it asks for
        // "ben" afterwards, the key check is skipped, but bind refuses the different id. A request
        // refused by mayClaim binds nothing, so the player may try another name.
        if (!(claimed || mayClaim(info.sender, playerId, key)) || !bind(info.sender, playerId)) return;
    }
    PlayerProfile* profile = getOrCreateProfile(playerId);
    if (!profile) return engine::logError("Corrupted data for " + playerId);
    // Sent to all devices; each one compares the id in the record with its own and drops the
    // answer if they differ.
    if (view()) view()->rpc("receivePlayerData", net::RpcTarget::All, profile->toObjectArray());
}

void SaveLoadManager::collectPlayerDataRpc(const net::RpcInfo& info) {
    if (!sentByMaster(info, "sendPlayerData")) return;
    // A device without a profile sends nothing back, so the host gets no onPlayerDataCollected for
    // it and must not count on one answer per player.
    if (!profileReady_) return engine::logInfo("No profile to send yet");
    collectData();
    if (view()) view()->rpc("receiveDataFromPlayer", net::RpcTarget::MasterClient, PlayerProfile::current().toObjectArray());
}

void SaveLoadManager::receivePlayerData(const engine::ObjectArray& record, const net::RpcInfo& info) {
    if (!sentByMaster(info, "receivePlayerData")) return;
    // The first element of a record is the player id. The empty check comes before the index, and
    // getIf gives null for an element that is not text, so such records are ignored like those for
    // other players.
    const std::string* id = record.empty() ? nullptr : record[0].getIf<std::string>();
    if (!id || *id != _playerId) return;
    if (engine::Status s = PlayerProfile::current().fromObjectArray(record); !s)
        return engine::logError("The host's profile could not be read: " + s.error());
    profileReady_ = true;
    // A device that cannot offer the spawn button has no way into the world and leaves the room.
    if (!setSpawnReady(true)) net::Client::current().disconnect();
}

void SaveLoadManager::saveDataForPlayer(const engine::ObjectArray& record, const net::RpcInfo& info) {
    if (!isHost()) return;
    // The record is read before the ownership check because the id to be checked is inside it.
    // Each failure below is answered, so the client need not wait for its timeout.
    std::optional<PlayerProfile> profile = readRecord(record, info.sender, "saveDataForPlayer");
    if (!profile) return refuseSave(info.sender, "the host could not read the save");
    if (!mayStore(info.sender, profile->playerId, "saveDataForPlayer"))
        return refuseSave(info.sender, "the save is for another player");
    if (!_updatePlayerData(*profile)) return refuseSave(info.sender, "the host could not write the world");
    // The id can be dereferenced here because mayStore accepts only a record that has one.
    if (view()) view()->rpc("receiveSaveConfirmation", net::RpcTarget::All, {engine::Value(*profile->playerId)});
}

void SaveLoadManager::refuseSave(const net::Player& sender, const std::string& reason) {
    if (sender.isLocal) return;
    if (view()) view()->rpc("receiveSaveRefusal", sender, {engine::Value(reason)});
}

void SaveLoadManager::receiveSaveConfirmation(const std::string& playerId, const net::RpcInfo& info) {
    // The confirmation goes to all devices, so the id decides whose save it ends; without that
    // check, another player's confirmation would clear this device's pending save.
    if (!sentByMaster(info, "receiveSaveConfirmation") || playerId != _playerId) return;
    saveDeadline_.reset();
    if (saveUI) saveUI->setSavingState(false);
    onSaveConfirm.raise();
}

void SaveLoadManager::receiveSaveRefusal(const std::string& reason, const net::RpcInfo& info) {
    if (!sentByMaster(info, "receiveSaveRefusal")) return;
    // No id check is needed, as the refusal is sent to the one player whose save failed.
    saveNotDone(shownReason(reason));
}

void SaveLoadManager::receivePlayerDataRefusal(const std::string& reason, const net::RpcInfo& info) {
    // A refusal that arrives once this device holds its profile is ignored, so it cannot disturb a
    // player who is already able to spawn.
    if (!sentByMaster(info, "receivePlayerDataRefusal") || profileReady_) return;
    const std::string shown = shownReason(reason);
    engine::logWarning("The host refused this device its profile: " + shown);
    onPlayerDataRefused.raise(shown);
}

void SaveLoadManager::receiveDataFromPlayer(const engine::ObjectArray& record, const net::RpcInfo& info) {
    if (!isHost()) return;
    std::optional<PlayerProfile> profile = readRecord(record, info.sender, "receiveDataFromPlayer");
    if (profile && mayStore(info.sender, profile->playerId, "receiveDataFromPlayer")) _updatePlayerData(*profile);
    // Raised even when the record was unreadable, refused or not written, so that code waiting for
    // this player's answer can go on. Each accepted answer rewrites the world file: four of them
    // mean four writes.
    onPlayerDataCollected.raise(info.sender);
}
