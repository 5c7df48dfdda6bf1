// The client package: one per device. Settings, the connection to a region's room service, the
// lobby, rooms, offline mode, network objects and calls, and the callbacks the game reacts to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/device.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/value.h"
#include "net/protocol.h"
#include "net/regions.h"
#include "net/room.h"
#include "net/transport.h"

namespace engine {
class GameObject;
}

namespace net {

class NetworkView;

enum class ClientState : std::uint8_t {
    Disconnected,
    Connecting,         // the transport is connecting, or the hello awaits its answer
    ConnectedToMaster,  // connected, not in a room (maybe in the lobby)
    Joining,            // a create or join request is running
    Joined,             // in a room
    Leaving,            // a leave request is running
};

// The device's client of the room service. Everything happens on the device's thread: the device's
// incoming-network hook calls service() first in every frame, which delivers the callbacks below
// and the room's calls in the order the service sent them. Callbacks of a request are never raised
// inside the request itself, always from service(), so the caller can finish its step first.
//
// Offline mode runs a room on this device alone with the same semantics: the client counts as
// connected, calls to all, to the master client and to this player run here, calls to others go
// nowhere, and instantiation and removal are local.
class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The current device's client.
    static Client& current();

    // ---- Settings ----
    const std::string& gameVersion() const { return gameVersion_; }
    void setGameVersion(std::string version) { gameVersion_ = std::move(version); }
    const std::string& nickName() const { return nickName_; }
    // Also renames this player for everyone when connected.
    void setNickName(std::string name);
    // The region connectUsingSettings uses; empty means the first listed region.
    const std::string& fixedRegion() const { return fixedRegion_; }
    void setFixedRegion(std::string region) { fixedRegion_ = std::move(region); }
    // From assets/regions.json on first use (the built-in loopback region, with a logged error,
    // when that file cannot be read).
    const std::vector<Region>& regions();
    void setRegions(std::vector<Region> regions);
    // The region of the current or last connection; empty before the first.
    const std::string& cloudRegion() const { return cloudRegion_; }
    // How connections are opened; ENet unless a test gives the in-memory service's connector.
    void setConnector(Connector connector) { connector_ = std::move(connector); }

    // Lets the master client close other players' connections (closeConnection).
    bool enableCloseConnection = false;
    // The game loads its room scene itself after joining. With this on, the room's objects and
    // calls that arrive from joining until that scene load completes are held and delivered after
    // it, so they find the scene's views.
    bool automaticallySyncScene = false;

    // ---- Connection ----
    // Starts connecting to the fixed region (or the first region). False when already connected
    // or connecting, in offline mode, or when the region or its address is unusable (then
    // onDisconnected reports ConnectFailed).
    bool connectUsingSettings();
    // Leaves any room and closes the connection (or ends offline play); onDisconnected follows
    // with DisconnectByClientLogic.
    void disconnect();
    // True from the connect request on (a connection in progress counts), and in offline mode.
    bool isConnected() const { return offline_ || state_ != ClientState::Disconnected; }
    bool isConnectedAndReady() const;
    ClientState state() const { return state_; }
    DisconnectCause disconnectCause() const { return disconnectCause_; }
    // The service's words for the last disconnect ("The host removed you from the room."), or
    // empty.
    const std::string& disconnectReason() const { return disconnectReason_; }

    bool offlineMode() const { return offline_; }
    // Refused (false, logged) while connected or connecting. Switching on raises
    // onConnectedToMaster; switching off leaves the local room.
    bool setOfflineMode(bool offline);

    // ---- Lobby and rooms ----
    bool joinLobby();
    bool leaveLobby();
    bool inLobby() const { return inLobby_; }
    // False (and the failed callback with RoomError::InvalidOperation or InvalidOptions) when the
    // request cannot be made: not connected, in a room, a request running, or bad options. In
    // offline mode both enter a room on this device alone (as player 1, its master client).
    bool createRoom(const std::string& name, const RoomOptions& options = {});
    bool joinRoom(const std::string& name);
    bool leaveRoom();
    bool inRoom() const { return room_ != nullptr; }
    Room* currentRoom() { return room_.get(); }
    const Room* currentRoom() const { return room_.get(); }
    const Player* localPlayer() const;
    const Player* masterClient() const;
    bool isMasterClient() const;
    // Master client only, with enableCloseConnection: the room service closes that player's
    // connection. False (logged) otherwise.
    bool closeConnection(const Player& player);

    // ---- Network objects ----
    // Instantiates a prefab (whose root has a NetworkView) here and on every device of the room,
    // owned by this player. Null (logged) outside a room or for an unknown prefab.
    engine::GameObject* instantiate(const std::string& prefab, glm::vec3 position, glm::quat rotation);
    // The same as a room object, owned by the room and controlled by its master client; master
    // client only.
    engine::GameObject* instantiateRoomObject(const std::string& prefab, glm::vec3 position, glm::quat rotation);
    // Removes a network-instantiated object here and on every device. Only its controller may:
    // false (logged) otherwise.
    bool destroy(engine::GameObject& object);
    NetworkView* view(std::int32_t viewId) const;

    // ---- Callbacks ----
    engine::Event<> onConnectedToMaster;
    engine::Event<> onJoinedLobby;
    engine::Event<> onLeftLobby;
    engine::Event<const std::vector<RoomInfo>&> onRoomListUpdate;
    engine::Event<std::int32_t, const std::string&> onCreateRoomFailed;  // RoomError code, message
    engine::Event<std::int32_t, const std::string&> onJoinRoomFailed;
    engine::Event<> onJoinedRoom;
    engine::Event<> onLeftRoom;
    engine::Event<const Player&> onPlayerEnteredRoom;
    engine::Event<const Player&> onPlayerLeftRoom;
    engine::Event<const Player&> onMasterClientSwitched;  // the new master client
    engine::Event<DisconnectCause> onDisconnected;

    // Delivers what arrived; the device's incoming-network hook calls it every frame.
    void service();

private:
    friend class NetworkView;
    friend class Room;
    friend class Replicator;
    class Events;

    void registerView(NetworkView& view);
    void unregisterView(NetworkView& view);
    void sendRpc(NetworkView& view, std::string_view method, RpcTarget target, std::int32_t targetActor,
                 bool replaceBuffered, engine::ObjectArray&& args);
    void dispatchRpc(NetworkView& view, std::string_view method, const engine::ObjectArray& args, std::int32_t sender);
    bool setRoomProperties(const Properties& changes);
    void queueReplication(ViewState state);
    std::int32_t controllerOf(const NetworkView& view) const;

    template <class M>
    bool sendMessage(const M& message, Delivery delivery = Delivery::Reliable);
    template <class M>
    void on(M& message);  // one specialization per message of toClient, in client.cpp
    void later(std::function<void()> callback);
    void received(ByteView bytes);
    void flushHeld();
    void clearRoom();
    void connectionLost(DisconnectCause transportCause);
    void retireConnection();
    // What a client holds once no longer connected, ended by `cause`; the caller clears the room.
    void markDisconnected(DisconnectCause cause);
    bool refuseRoomRequest(bool create, RoomError code, const std::string& message);
    std::string checkRoomRequest(const std::string& name, const RoomOptions* options) const;
    void enterLocalRoom(const std::string& name, const RoomOptions& options);
    engine::GameObject* spawn(const std::string& prefab, const Pose& pose, std::int32_t viewId, std::int32_t owner,
                              const std::function<void()>& beforeAwake);
    engine::GameObject* instantiateAs(const std::string& prefab, glm::vec3 position, glm::quat rotation, bool roomObject);
    std::int32_t allocateViewId();
    void sendQueuedReplication();

    std::string gameVersion_;
    std::string nickName_;
    std::string fixedRegion_;
    std::optional<std::vector<Region>> regions_;
    std::string cloudRegion_;
    Connector connector_;

    ClientState state_ = ClientState::Disconnected;
    bool offline_ = false;
    bool inLobby_ = false;
    DisconnectCause disconnectCause_ = DisconnectCause::None;
    std::string disconnectReason_;
    std::optional<DisconnectCause> closingCause_;  // what the service said before closing

    std::unique_ptr<ClientConnection> connection_;
    // Closed connections, kept until the poll that may still be running on one of them returns.
    std::vector<std::unique_ptr<ClientConnection>> retired_;
    bool helloSent_ = false;
    // The service closes a connection it hears nothing from; this client sends a KeepAlive when it
    // has sent nothing for the interval the service's welcome gave (0: not welcomed yet).
    double keepAliveSeconds_ = 0;
    double lastSentAt_ = 0;  // device time (unscaled) of the last message sent
    std::unique_ptr<Events> events_;
    std::unique_ptr<Room> room_;
    std::int32_t localActor_ = 0;

    std::vector<std::function<void()>> later_;  // callbacks for the next service()
    bool holding_ = false;                      // room events wait for the scene (automaticallySyncScene)
    std::deque<ServerMessage> held_;
    engine::Event<const std::string&>::Subscription sceneSubscription_ = 0;

    std::unordered_map<std::int32_t, engine::Ref<NetworkView>> views_;
    std::int32_t nextViewSlot_ = 1;
    std::vector<ViewState> replication_;  // states to send at the next service()

    Bytes sendBuffer_;
    std::shared_ptr<Client*> self_;  // lets the device's hooks outlive the client safely
};

}  // namespace net
