// GameLauncher, versionFetcher: see game_launcher.h.
#include "multiplayer/game_launcher.h"

#include <cctype>
#include <utility>
#include <climits>
#include <cmath>

#include "data/game_settings.h"
#include "data/offline_mode.h"
#include "data/shared_statics.h"
#include "engine/application.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs.h"
#include "engine/ui/rich_text.h"
#include "engine/utf8.h"
#include "multiplayer/menu_manager.h"
#include "multiplayer/menu_options.h"
#include "multiplayer/server_manager.h"
#include "multiplayer/worlds_manager.h"
#include "net/client.h"

namespace {

// Takes the player from the main menu into a game: restores the name and region, connects or goes
// offline, hosts or joins a room, and loads the game scene once the versions match. Menu actions
// only make requests to the shared net client; the callbacks registered in awake carry on when the
// answer comes. Three members link the two halves: dsc_reason tells onDisconnected why a
// disconnect was asked for, pendingOfflineRoom_ holds a world chosen before offline mode is on,
// and creatingRoom_ marks a room this player is making.
constexpr const char* kGameScene = "BigMap1";
// A stored name equal to this is kept out of the input field by LoadUsername, so the player sees
// the field without it.
constexpr const char* kUsernameNotSet = "usernameNotSet";

bool blank(std::string_view text) {
    // An empty text counts as blank. The cast matters for bytes of 0x80 and up, which may be
    // negative as char and are then outside what isspace accepts.
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

net::Client& client() { return net::Client::current(); }
engine::Prefs& prefs() { return engine::Device::current().prefs(); }

}  // namespace

engine::Status checkUserName(std::string_view name) {
    if (name.empty()) return engine::Status::failure("Please choose an USERNAME");
    if (name.size() > net::kMaxNickName)
        return engine::Status::failure("That user name is too long: at most " + std::to_string(net::kMaxNickName) +
                                    " bytes");
    // Walks whole UTF-8 sequences, not bytes, so a control character is found by its code point.
    // The length limit above counts bytes, so "é" uses two of them.
    for (std::size_t i = 0; i < name.size();) {
        const engine::utf8::Sequence c = engine::utf8::decode(name, i);
        if (!c.wellFormed) return engine::Status::failure("That user name is not valid text");
        if (engine::utf8::isControl(c.codePoint))
            return engine::Status::failure("A user name may not contain control characters");
        i += c.length;
    }
    return engine::Status::success();
}

int regionIndexFromPref(float stored) {
    if (!std::isfinite(stored)) return 0;
    const float truncated = std::trunc(stored);
    // INT_MAX is not a float; 2^31 is the first value past the range.
    if (truncated < -2147483648.0f || truncated >= 2147483648.0f) return 0;
    return static_cast<int>(truncated);
}

// ---- Creation and the first frame -------------------------------------------------------------

void GameLauncher::awake() {
    instance = engine::Ref<GameLauncher>(this);
    engine::input().cursorLockState = engine::CursorLockMode::None;
    engine::input().cursorVisible = true;
    net::Client& c = client();
    c.setOfflineMode(false);
    c.setGameVersion(engine::Application::version());
    LoadUsername();
    c.enableCloseConnection = true;

    // The handlers drop the numeric code of a failed create or join and pass on only the message.
    c.onConnectedToMaster.add(*this, [this] { onConnectedToMaster(); });
    c.onJoinedLobby.add(*this, [this] { onJoinedLobby(); });
    c.onDisconnected.add(*this, [this](net::DisconnectCause cause) { onDisconnected(cause); });
    c.onJoinedRoom.add(*this, [this] { onJoinedRoom(); });
    c.onCreateRoomFailed.add(*this, [this](std::int32_t, const std::string& m) { onCreateRoomFailed(m); });
    c.onJoinRoomFailed.add(*this, [this](std::int32_t, const std::string& m) { onJoinRoomFailed(m); });
}

void GameLauncher::start() {
    net::Client& c = client();
    c.enableCloseConnection = true;
    menu = menuManager::instance.get();
    if (menu) {
        menu->hideAllMenus();
        // SetOnlineMode passes the same 2 just before connecting, while onJoinedLobby passes 3 and
        // onDisconnected 1.
        menu->setConnectionStatus(2);
    }
    // Must run before the connection below, which tests region to decide whether to fix one.
    SetOrGetRegion();
    if (!c.isConnected()) {
        if (region != "null")
            c.setFixedRegion(region);
        else
            prefs().setFloat(std::string(settKey(settName::currentRegion)),
                             static_cast<float>(SettingsManager::GetRegion(c.cloudRegion())));
        c.connectUsingSettings();
    }
    if (menu) menu->setMenuActive("MainScreen");
    // Why the player is back from a room, shown until the menu is next loaded.
    std::string& reason = ServerManager::returnReason;
    if (returnReasonText) returnReasonText->setText(engine::escapeRichText(reason));
    // reason refers to the static itself, so this empties it for the next time the menu loads,
    // even when there was no text to show it in.
    reason.clear();
}

// The stored value becomes the nickname even when it is the not-set marker; _updateUsername
// replaces it before a room is hosted or joined if there is a name field.
void GameLauncher::LoadUsername() {
    const std::string stored = prefs().getString(PrefKeys::usernameKey);
    if (stored != kUsernameNotSet && usernameField) usernameField->setTextWithoutNotify(stored);
    client().setNickName(stored);
}

void GameLauncher::SetOrGetRegion() {
    const int index = regionIndexFromPref(prefs().getFloat(std::string(settKey(settName::currentRegion))));
    // An index of -1 leaves region as it was; a pref of 2.0 selects GetRegion(2).
    if (index != -1) region = SettingsManager::GetRegion(index);
}

// ---- Online and single player -----------------------------------------------------------------

void GameLauncher::SetOnlineMode(bool online) {
    // Both flags change before the client is touched, because onDisconnected reads
    // OfflineMode::offline to decide whether the switch still holds.
    OfflineMode::offline = !online;
    WorldsManager::online = online;
    net::Client& c = client();
    if (online) {
        // Going back online drops a world that was waiting for offline mode, so it is not hosted
        // by a later switch.
        pendingOfflineRoom_.reset();
        c.setOfflineMode(false);
        if (!c.isConnected()) {
            if (menu) menu->setConnectionStatus(2);
            c.connectUsingSettings();
        }
    } else if (!c.isConnected()) {
        c.setOfflineMode(true);
        if (menu) menu->setConnectionStatus(1);
    } else if (!c.offlineMode()) {
        // The disconnect callback finishes the switch.
        dsc_reason = DisconnectReason::offlineMode;
        // The reason has to be set before this call, since the callback reads it. A client that is
        // connected and already offline matches no branch and is left alone.
        c.disconnect();
    }
}

void GameLauncher::onConnectedToMaster() {
    net::Client& c = client();
    // The lobby is joined only online; in offline mode the status set by the switch stays.
    if (!c.offlineMode()) c.joinLobby();
    c.automaticallySyncScene = true;
}

void GameLauncher::onJoinedLobby() {
    if (menu) menu->setConnectionStatus(3);
    showConnectionProblem({});
}

void GameLauncher::onDisconnected(net::DisconnectCause cause) {
    net::Client& c = client();
    const DisconnectReason reason = dsc_reason;
    // The reason is used up at once, so a later unexpected disconnect is not mistaken for one that
    // was asked for.
    dsc_reason = DisconnectReason::other;
    if (menu) menu->setConnectionStatus(1);
    // Disconnects the client asked for are not shown as problems. For the others the client's own
    // reason text wins, and the cause's name stands in when that text is empty.
    if (cause != net::DisconnectCause::DisconnectByClientLogic && cause != net::DisconnectCause::None)
        showConnectionProblem(c.disconnectReason().empty() ? net::causeName(cause) : c.disconnectReason());

    // The player may have gone back to online play while the switch ran: then it is dropped.
    if (reason == DisconnectReason::offlineMode && *OfflineMode::offline) {
        // Offline mode must be on before CreateRoom. If the player goes offline while connected
        // and picks world "A" before the disconnect ends, createServerWithName stores "A", and
        // this branch then hosts it locally.
        c.setOfflineMode(true);
        // A world chosen while the switch ran is hosted now that the room can only be local.
        if (std::optional<std::string> room = std::exchange(pendingOfflineRoom_, std::nullopt)) CreateRoom(*room);
    } else if (reason == DisconnectReason::settingsApply) {
        engine::Scenes& scenes = engine::Device::current().scenes();
        scenes.loadScene(scenes.activeSceneName());
    }
}

// An empty problem clears the line, which is how onJoinedLobby uses it. The reason is escaped so
// that markup in it shows as plain text.
void GameLauncher::showConnectionProblem(const std::string& problem) {
    if (!connectionProblemText) return;
    connectionProblemText->setText(
        problem.empty() ? std::string()
                        : "No connection to the room service: " + engine::escapeRichText(problem) +
                              "\nSingle player still works.");
}

// ---- Hosting and joining ----------------------------------------------------------------------

bool GameLauncher::usernameMissing() {
    // With no name field there is nothing to ask the player for, so the name does not count as
    // missing.
    if (!usernameField || !blank(usernameField->text())) return false;
    if (menu) {
        menu->displayFeedbackText("Please choose an USERNAME");
        menu->setMenuDelayed("MainScreen", 2.0f);
    }
    return true;
}

// Returns true when the caller may go on. A blank name fails without a message because callers run
// usernameMissing first, which shows one.
bool GameLauncher::_updateUsername() {
    if (!usernameField) return true;
    const std::string& name = usernameField->text();
    if (blank(name)) return false;
    if (engine::Status valid = checkUserName(name); !valid) {
        if (menu) {
            menu->displayFeedbackText(engine::escapeRichText(valid.error()));
            menu->setMenuDelayed("MainScreen", 2.0f);
        }
        return false;
    }
    // Reached only by names that passed checkUserName, so an invalid one becomes neither the
    // nickname nor the saved name.
    client().setNickName(name);
    prefs().setString(PrefKeys::usernameKey, name);
    return true;
}

void GameLauncher::_createServer() {
    if (usernameMissing() || !_updateUsername()) return;
    // createServerWithName repeats the name checks, so it can also be called directly with a
    // world's name.
    if (createServerField && !blank(createServerField->text())) return createServerWithName(createServerField->text());
    if (!menu) return;
    menu->displayFeedbackText("please set a name for the server...");
    menu->setMenuDelayed("HostScreen", 1.0f);
}

void GameLauncher::createServerWithName(const std::string& name) {
    if (usernameMissing() || !_updateUsername()) return;
    // A second choice made before the switch ends replaces the first, so only the last world is
    // hosted.
    if (*OfflineMode::offline && !client().offlineMode()) {
        // Going to single player disconnects first; nothing is hosted before offline mode is on, or
        // the room would open on the room service.
        pendingOfflineRoom_ = name;
        if (menu) menu->displayFeedbackText("creating server...");
        return;
    }
    CreateRoom(name);
}

// The version under "v" is what onJoinedRoom compares; listing the key for the lobby makes it
// readable without joining.
net::RoomOptions gameRoomOptions() {
    net::RoomOptions options;
    options.customRoomProperties["v"] = engine::Value(engine::Application::version());
    options.customRoomPropertiesForLobby = {"v"};
    return options;
}

void GameLauncher::CreateRoom(const std::string& name) {
    net::RoomOptions options = gameRoomOptions();
    options.customRoomPropertiesForLobby.push_back("t");
    ServerTagsManager* tags = ServerTagsManager::instance->get();
    const std::optional<std::int32_t> code = tags ? tags->SerializeCurrentTags() : std::nullopt;
    // Three outcomes: no code logs an error, -1 leaves "t" out quietly, and any other number is
    // stored. The room is created in every case.
    if (!code)
        engine::logError("Error handling the tags");
    else if (*code != -1)
        options.customRoomProperties["t"] = engine::Value(*code);
    options.cleanupCacheOnLeave = true;
    // Without the toggle the room is visible; only a toggle that is switched on hides it.
    options.isVisible = !(privateServerToggle && privateServerToggle->isOn());
    // The limit is narrowed to 8 bits, so the selected number has to lie within 0..255.
    options.maxPlayers = static_cast<std::uint8_t>(*maxPlayersHandler::maxPlayersSelected);
    if (menu) menu->displayFeedbackText("creating server...");
    // The player limit (and the 10-player perk) is spent only once the room exists.
    creatingRoom_ = client().createRoom(name, options);
}

void GameLauncher::_joinServer() {
    if (usernameMissing() || !_updateUsername()) return;
    if (!joinServerField || blank(joinServerField->text())) {
        if (!menu) return;
        menu->displayFeedbackText("please set the name of the server...");
        menu->setMenuDelayed("JoinScreen", 1.0f);
        return;
    }
    joinRoomByName(joinServerField->text());
}

void GameLauncher::joinRoomByName(const std::string& name) {
    if (usernameMissing() || !_updateUsername()) return;
    if (menu) menu->displayFeedbackText("joining server...");
    // The outcome arrives later, in onJoinedRoom or onJoinRoomFailed.
    client().joinRoom(name);
}

void GameLauncher::onJoinedRoom() {
    net::Client& c = client();
    // The flag is read and cleared in one step, so the limit is reset only for a room this player
    // created, not for one joined later.
    if (std::exchange(creatingRoom_, false))
        if (maxPlayersHandler* limit = maxPlayersHandler::instance->get()) limit->ResetHandler();
    const net::Room* room = c.currentRoom();
    const engine::Value* v = room ? room->property("v") : nullptr;
    const std::string& mine = engine::Application::version();
    auto leave = [&](const std::string& text, float delay) {
        // With this reason onDisconnected neither turns offline mode on nor reloads the scene.
        dsc_reason = DisconnectReason::other;
        c.disconnect();
        if (!menu) return;
        menu->displayFeedbackText(text);
        menu->setMenuDelayed("MainScreen", delay);
    };
    if (!room || (v && !v->is<std::string>()))
        return leave("Couldn't join. The server runs on a different version!", 2.0f);
    const std::string theirs = v ? v->get<std::string>() : std::string();
    // Versions must match as whole strings, so "1.2" and "1.2.0" differ. The test for a missing
    // property stands apart because theirs is then empty and would equal an empty version of our
    // own.
    if (!v || theirs != mine)
        return leave("Couldn't join. The server runs on a different version!\n your game:" + mine +
                         "\n server's game:" + engine::escapeRichText(theirs),
                     3.0f);

    std::shared_ptr<engine::SceneLoad> load = engine::Device::current().scenes().loadSceneAsync(kGameScene);
    startRoutine(ShowLoadingProgress(load));
    // The host chose the room's name, so it is escaped before it joins the markup around it.
    if (loadingText)
        loadingText->setText(
            "Loading <color=\"red\"><size=120><size=90>Korvalis<color=\"white\"> on\n <color=#FFF700><size=120>" +
            engine::escapeRichText(room->name()));
    if (menu) menu->setMenuActive("LoadingScreen");
}

void GameLauncher::onCreateRoomFailed(const std::string& message) {
    // Without this, joining someone else's room after a failed create would reset the player
    // limit.
    creatingRoom_ = false;
    if (!menu) return;
    menu->displayFeedbackText("Couldn't create the room... " + engine::escapeRichText(message));
    // A single-player room fails on the single-player screen, where the player chose the world.
    menu->setMenuDelayed(*OfflineMode::offline ? "SinglePlayerScreen" : "HostScreen", 2.0f);
}

void GameLauncher::onJoinRoomFailed(const std::string& message) {
    if (!menu) return;
    menu->displayFeedbackText("Couldn't join room... " + engine::escapeRichText(message));
    menu->setMenuDelayed("JoinScreen", 2.0f);
}

// The load is taken by value, so the coroutine shares ownership across its pauses. A null load
// skips the loop and goes straight to the last line.
engine::Routine GameLauncher::ShowLoadingProgress(std::shared_ptr<engine::SceneLoad> load) {
    while (load && !load->isDone()) {
        // Halves round to the even number: a progress of 0.125 is 12.5 and shows 12, while 0.375
        // is 37.5 and shows 38.
        const std::int32_t p = engine::roundToIntHalfEven(load->progress() * 100.0f);
        if (loadingSlider) loadingSlider->setValue(static_cast<float>(p));
        if (loadingPercent) loadingPercent->setText(std::to_string(p) + "/100");
        co_await engine::nextFrame();
    }
    // The loop stops as soon as the load is done, possibly before 100 was shown, so the final text
    // is written here.
    if (loadingPercent) loadingPercent->setText("100/100");
}

void versionFetcher::awake() {
    gameVersion = engine::Application::version();
    // A text that is already assigned is kept; otherwise the one on the same object is used, and
    // it may be absent.
    if (!versionText) versionText = gameObject().getComponent<engine::Text>();
    if (versionText) versionText->setText("Demo version " + gameVersion + " !");
}
