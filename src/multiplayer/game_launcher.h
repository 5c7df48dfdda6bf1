// GameLauncher: the main menu's connection to the room service, the switch between online and single
// player, hosting and joining rooms by name, the version gate and the loading screen. Also the
// version label and the platform logo.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/device.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scenes.h"
#include "engine/status.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "net/protocol.h"
#include "net/room.h"

class menuManager;

// What every room of the game is made with: this build's version in the property "v", listed in
// the lobby (the game scene leaves a room of another version, and the room browser lists only
// this version's rooms).
net::RoomOptions gameRoomOptions();

// Why the next disconnect happens; `other` except between a disconnect the game asks for and its
// callback.
enum class DisconnectReason : std::int32_t { other = 0, offlineMode = 1, settingsApply = 2 };

// A user name as the room service takes it: 1..64 bytes of valid UTF-8 without control characters.
// The failure says why, in words for the player.
engine::Status checkUserName(std::string_view name);

// The stored region number: a float truncated to an integer, saturating, so that NaN, infinities and
// numbers outside the int range read as the first region (0).
int regionIndexFromPref(float stored);

class GameLauncher : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<GameLauncher>> instance;
    // Lives across reloads of the menu scene; the settings screen sets it too.
    static inline engine::DeviceLocal<DisconnectReason> dsc_reason{DisconnectReason::other};

    engine::Ref<menuManager> menu;
    engine::Ref<engine::InputField> usernameField;
    engine::Ref<engine::InputField> createServerField;
    engine::Ref<engine::Toggle> privateServerToggle;
    engine::Ref<engine::InputField> joinServerField;
    std::string region = "null";
    engine::Ref<engine::Slider> loadingSlider;
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::Text> loadingPercent;
    // Why the room service cannot be reached (empty while all is well); the single player needs
    // none of it.
    engine::Ref<engine::Text> connectionProblemText;
    // Why the player came back from a room (ServerManager::returnReason), on the main screen.
    engine::Ref<engine::Text> returnReasonText;

    void SetOnlineMode(bool online);
    // Hosts a room of that name: online on the room service, in single player on this device once
    // offline mode is on.
    void createServerWithName(const std::string& name);
    void _createServer();
    void _joinServer();
    // Joins the room of that name, once the name field holds a valid user name (the join screen's
    // button and the room browser's rows).
    void joinRoomByName(const std::string& name);
    // Copies a valid name field into the nick name and the store; false (with the reason on the
    // feedback screen) for a name the room service would refuse.
    bool _updateUsername();
    engine::Routine ShowLoadingProgress(std::shared_ptr<engine::SceneLoad> load);

    // The single-player room asked for before offline mode was on; hosted by the switch's end.
    const std::optional<std::string>& pendingOfflineRoom() const { return pendingOfflineRoom_; }

protected:
    void awake() override;
    void start() override;

private:
    void LoadUsername();
    void SetOrGetRegion();
    void CreateRoom(const std::string& name);
    // The name field is blank: says so and returns to the main screen.
    bool usernameMissing();
    void showConnectionProblem(const std::string& problem);

    void onConnectedToMaster();
    void onJoinedLobby();
    void onDisconnected(net::DisconnectCause cause);
    void onJoinedRoom();
    void onCreateRoomFailed(const std::string& message);
    void onJoinRoomFailed(const std::string& message);

    std::optional<std::string> pendingOfflineRoom_;
    bool creatingRoom_ = false;  // a room of this device's is being created
};

// Shows the game's version on its label.
class versionFetcher : public engine::Component {
public:
    std::string gameVersion;
    engine::Ref<engine::Text> versionText;

protected:
    void awake() override;
};

// Shows the platform's logo.
class LogoHandler : public engine::Component {
public:
    std::string androidLogo;
    std::string iphoneLogo;
    engine::Ref<engine::Image> logoImage;

protected:
    void awake() override {
        if (logoImage) logoImage->sprite = androidLogo;
    }
};
