// The client package: connection state machine, rooms, offline mode, objects and calls.
#include "net/client.h"

#include <algorithm>
#include <utility>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefabs.h"
#include "engine/scenes.h"
#include "engine/time.h"
#include "engine/world.h"
#include "net/enet_transport.h"
#include "net/network_view.h"
#include "net/replicator.h"

namespace net {

namespace {

// The instance behind Client::current(), held per device rather than once for the process.
engine::DeviceLocal<Client> perDevice;

// Unscaled time, so slowing or pausing the game does not stretch the keep-alive interval.
double deviceTime() { return engine::currentTime().unscaledTimeAsDouble(); }

// Lists the kinds of the arguments, not their values, for the error about an unhandled call; no
// arguments give "()".
std::string describeArgs(const engine::ObjectArray& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) out += ", ";
        out += engine::Value::kindName(args[i].kind());
    }
    return out + ")";
}

}  // namespace

// Hands the transport's reports to the client.
class Client::Events final : public ConnectionEvents {
public:
    explicit Events(Client& client) : client_(client) {}

    // The hello is the first message on a new connection. The state stays Connecting until the
    // service answers with Welcome. Until helloSent_ is true, setNickName sends nothing, because
    // the hello reads the name at this moment.
    void onConnected() override {
        toServer::Hello hello;
        hello.gameVersion = client_.gameVersion_;
        hello.nickName = client_.nickName_;
        client_.helloSent_ = client_.sendMessage(hello);
    }
    void onMessage(ByteView message) override { client_.received(message); }
    void onDisconnected(DisconnectCause cause) override { client_.connectionLost(cause); }

private:
    Client& client_;
};

// The device keeps the callbacks registered here, so they hold a weak pointer to self_ and do
// nothing once the client is gone. Through them the client gets its regular service call and
// learns that a scene has loaded.
Client::Client()
    : gameVersion_(engine::Application::version()),
      connector_(enetConnector()),
      events_(std::make_unique<Events>(*this)),
      self_(std::make_shared<Client*>(this)) {
    engine::Device& device = engine::Device::current();
    std::weak_ptr<Client*> weak = self_;
    device.onIncomingNetwork.push_back([weak] {
        if (auto self = weak.lock()) (*self)->service();
    });
    // Ends the hold set when a room was joined; the held messages go out at the next flushHeld,
    // not inside this callback.
    sceneSubscription_ = device.scenes().sceneLoaded.add([weak](const std::string&) {
        if (auto self = weak.lock()) (*self)->holding_ = false;
    });
}

Client::~Client() {
    // The device may already be gone at this point, hence the OrNull form. The connection is
    // closed without raising onDisconnected.
    if (engine::Device* device = engine::Device::currentOrNull()) device->scenes().sceneLoaded.remove(sceneSubscription_);
    if (connection_) connection_->close();
}

Client& Client::current() { return perDevice.get(); }

// ---- Settings ---------------------------------------------------------------------------------

void Client::setNickName(std::string name) {
    // A typed name may hold anything; the service takes clean UTF-8 without control characters.
    std::string cleaned = cleanText(name, kMaxNickName);
    if (cleaned != name)
        engine::logWarning("Nick name cut to " + std::to_string(kMaxNickName) +
                           " bytes of printable UTF-8: " + cleaned);
    if (cleaned == nickName_) return;  // the service has it already (or gets it with the hello)
    nickName_ = std::move(cleaned);
    // The local player's entry is updated here, without waiting for the service to report the new
    // name.
    if (room_)
        for (Player& p : room_->players_)
            if (p.isLocal) p.nickName = nickName_;
    if (!offline_ && helloSent_) sendMessage(toServer::SetNickName{nickName_});
}

// Reads the file at the first request and keeps the result, the fallback included, so a failed
// read is not repeated. The reference points into regions_, so setRegions makes its contents
// change under a caller that holds it.
const std::vector<Region>& Client::regions() {
    if (!regions_) {
        std::vector<Region> loaded;
        if (engine::Status read = loadRegions(regionsFile(), loaded); !read) {
            engine::logError("Could not read the regions: " + read.error() + "; using this machine's room service");
            loaded = fallbackRegions();
        }
        regions_ = std::move(loaded);
    }
    return *regions_;
}

void Client::setRegions(std::vector<Region> regions) {
    if (regions.empty()) regions = fallbackRegions();
    regions_ = std::move(regions);
}

// ---- Connection -------------------------------------------------------------------------------

bool Client::connectUsingSettings() {
    // Returning true means the attempt has begun; success is reported later by
    // onConnectedToMaster, once the service's Welcome arrives. A call while a connection exists or
    // is being made returns false without raising an event.
    if (offline_) {
        engine::logError("Cannot connect: the network is in offline mode");
        return false;
    }
    if (state_ != ClientState::Disconnected) return false;

    auto fail = [&](const std::string& problem) {
        engine::logError("Could not connect to the room service: " + problem);
        disconnectCause_ = DisconnectCause::ConnectFailed;
        disconnectReason_ = problem;
        // Raised at the next service, so the caller sees the false result before its handler runs.
        later([this] { onDisconnected.raise(DisconnectCause::ConnectFailed); });
        return false;
    };
    const std::vector<Region>& list = regions();
    const Region* region = nullptr;
    // Without a fixed region the first entry is the one that matches. Otherwise the name decides,
    // and the last entry wins if a name occurs twice.
    for (const Region& r : list)
        if (fixedRegion_.empty() ? &r == &list.front() : r.name == fixedRegion_) region = &r;
    if (!region) return fail("unknown region \"" + fixedRegion_ + "\"");
    if (!connector_) return fail("no transport");
    std::string error;
    std::unique_ptr<ClientConnection> connection = connector_(region->address, error);
    if (!connection) return fail(error);

    connection_ = std::move(connection);
    cloudRegion_ = region->name;
    state_ = ClientState::Connecting;
    helloSent_ = false;
    // A cause left from an earlier connection would take precedence in connectionLost and
    // misreport how this one ended.
    closingCause_.reset();
    disconnectCause_ = DisconnectCause::None;
    disconnectReason_.clear();
    return true;
}

// Closes the connection but keeps the object alive in retired_. A disconnect can happen inside
// connection_->poll, and freeing the object there would destroy it while its own function is still
// running. service empties retired_ after the poll.
void Client::retireConnection() {
    if (!connection_) return;
    connection_->close();
    retired_.push_back(std::move(connection_));
}

// Resets the state without raising an event or touching disconnectReason_; both are up to the
// caller. The zero interval turns keep-alives off until the next Welcome.
void Client::markDisconnected(DisconnectCause cause) {
    state_ = ClientState::Disconnected;
    inLobby_ = false;
    helloSent_ = false;
    keepAliveSeconds_ = 0;
    disconnectCause_ = cause;
}

// Serves both modes: offline it ends offline mode along with the room, online it closes the
// connection. The event is deferred, so the caller finishes before handlers run. When already
// disconnected it does nothing.
void Client::disconnect() {
    if (offline_) {
        offline_ = false;
        clearRoom();
    } else if (state_ == ClientState::Disconnected) {
        return;
    } else {
        retireConnection();
        clearRoom();
    }
    markDisconnected(DisconnectCause::DisconnectByClientLogic);
    disconnectReason_.clear();
    later([this] { onDisconnected.raise(DisconnectCause::DisconnectByClientLogic); });
}

void Client::connectionLost(DisconnectCause transportCause) {
    // The end of a connection can be reported twice, for example by a goodbye message and then by
    // the transport; the first report settles the cause.
    if (state_ == ClientState::Disconnected) return;
    // A cause noted by this client or sent by the service outranks the transport's. If neither
    // names one, the loss counts as a timeout.
    const DisconnectCause cause = closingCause_                        ? *closingCause_
                                  : transportCause == DisconnectCause::None ? DisconnectCause::Timeout
                                                                            : transportCause;
    retireConnection();
    clearRoom();
    markDisconnected(cause);
    engine::logInfo(std::string("Disconnected from the room service: ") + causeName(cause) +
                    (disconnectReason_.empty() ? "" : ": " + disconnectReason_));
    // Raised directly rather than deferred, after the room is gone and the state is set, so a
    // handler may connect again at once.
    onDisconnected.raise(cause);
}

// Offline mode counts as ready. Connecting, Joining and Leaving do not, since an answer from the
// service is still awaited.
bool Client::isConnectedAndReady() const {
    return offline_ || state_ == ClientState::ConnectedToMaster || state_ == ClientState::Joined;
}

bool Client::setOfflineMode(bool offline) {
    if (offline == offline_) return true;
    if (offline) {
        // The two modes exclude each other: offline mode starts only from Disconnected, and state_
        // stays there while it lasts. That is why checks elsewhere test offline_ beside state_.
        if (state_ != ClientState::Disconnected) {
            engine::logError("Cannot switch to offline mode while connected to the room service");
            return false;
        }
        offline_ = true;
        // Imitates a successful connection so menus can follow the same path. The flag is tested
        // again because offline mode may have been left before the next service.
        later([this] {
            if (offline_) onConnectedToMaster.raise();
        });
    } else {
        clearRoom();
        offline_ = false;
    }
    return true;
}

// Queues a callback for the next service call. The queue belongs to the client and goes with it,
// so callbacks may capture this.
void Client::later(std::function<void()> callback) { later_.push_back(std::move(callback)); }

// Encodes into a shared buffer that the next message overwrites. True means the connection
// accepted the message, not that it arrived. Each accepted message restarts the keep-alive
// interval.
template <class M>
bool Client::sendMessage(const M& message, Delivery delivery) {
    if (!connection_) return false;
    encode(message, sendBuffer_);
    if (!connection_->send(sendBuffer_, delivery)) return false;
    lastSentAt_ = deviceTime();
    return true;
}

// Sends what the last frame queued, delivers what arrived, then sends the answers the handlers
// gave at once, so a call answered in its handler costs no extra frame.
void Client::service() {
    sendQueuedReplication();
    if (connection_) connection_->flush();
    // The queue is moved out before it runs, because a callback may call later and grow the vector
    // during the loop. What it adds waits for the next service.
    std::vector<std::function<void()>> due = std::move(later_);
    later_.clear();
    for (auto& callback : due) callback();
    // Held messages are older than anything the poll will bring, so they go first.
    flushHeld();
    if (connection_) connection_->poll(*events_);
    // The poll has returned, so connections closed during it can now be freed.
    retired_.clear();
    // A handler may have ended the hold during the poll; this delivers the held messages in the
    // same frame.
    flushHeld();
    if (connection_ && keepAliveSeconds_ > 0 && deviceTime() - lastSentAt_ >= keepAliveSeconds_)
        sendMessage(toServer::KeepAlive{});
    if (connection_) connection_->flush();
}

// ---- Lobby and rooms --------------------------------------------------------------------------

bool Client::joinLobby() {
    // Being in a room also counts as not connected to the master here, so the lobby has to be
    // joined before or after a room. True means the request was sent; inLobby_ changes when the
    // service confirms it.
    if (offline_ || state_ != ClientState::ConnectedToMaster) {
        engine::logError(offline_ ? "There is no lobby in offline mode" : "Cannot join the lobby: not connected");
        return false;
    }
    return sendMessage(toServer::JoinLobby{});
}

bool Client::leaveLobby() {
    if (!inLobby_) return false;
    return sendMessage(toServer::LeaveLobby{});
}

// Reports a request that fails locally through the same events as a refusal by the service, so
// callers need one failure path. It returns false in every case, which lets them return its result
// directly. The event waits for the next service.
bool Client::refuseRoomRequest(bool create, RoomError code, const std::string& message) {
    engine::logError(std::string(create ? "Could not create room: " : "Could not join room: ") + message);
    later([this, create, code, message] {
        (create ? onCreateRoomFailed : onJoinRoomFailed).raise(static_cast<std::int32_t>(code), message);
    });
    return false;
}

// Returns an empty string when the request is fine, otherwise the first problem found. Lengths
// count bytes, not characters. Joining passes null options and has just the name checked. A lobby
// key need not be among the custom properties.
std::string Client::checkRoomRequest(const std::string& name, const RoomOptions* options) const {
    if (name.empty()) return "the room needs a name";
    if (name.size() > kMaxRoomName) return "the room name is longer than " + std::to_string(kMaxRoomName) + " bytes";
    if (std::string problem = textProblem(name); !problem.empty()) return "the room name: " + problem;
    if (!options) return {};
    if (std::string problem = checkRoomProperties(options->customRoomProperties); !problem.empty()) return problem;
    if (options->customRoomPropertiesForLobby.size() > kMaxProperties) return "too many lobby properties";
    for (const std::string& key : options->customRoomPropertiesForLobby)
        if (key.empty() || key.size() > kMaxPropertyKey || !textProblem(key).empty()) return "bad lobby property key";
    return {};
}

// Builds the offline room at once, with this player as actor 1 and master. state_ is left alone,
// since there is no connection for it to describe.
void Client::enterLocalRoom(const std::string& name, const RoomOptions& options) {
    room_.reset(new Room(*this));
    room_->name_ = name;
    // A limit of 0 becomes 1 here, the number of players an offline room holds.
    room_->maxPlayers_ = options.maxPlayers == 0 ? 1 : options.maxPlayers;
    room_->visible_ = options.isVisible;
    room_->cleanupCacheOnLeave_ = options.cleanupCacheOnLeave;
    room_->properties_ = options.customRoomProperties;
    room_->lobbyKeys_ = options.customRoomPropertiesForLobby;
    room_->players_ = {Player{1, nickName_, true}};
    room_->master_ = 1;
    localActor_ = 1;
    nextViewSlot_ = 1;
    // This pointer is compared, never dereferenced. If the room has been left by the next service
    // and none has replaced it, onJoinedRoom is not raised.
    Room* entered = room_.get();
    later([this, entered] {
        if (room_.get() == entered) onJoinedRoom.raise();
    });
}

// True means the request is under way, not that the room exists: success arrives as onJoinedRoom
// and failure as onCreateRoomFailed. Offline, the room exists on return, but its event still waits
// for the next service.
bool Client::createRoom(const std::string& name, const RoomOptions& options) {
    if (room_ || (!offline_ && state_ != ClientState::ConnectedToMaster))
        return refuseRoomRequest(true, RoomError::InvalidOperation,
                                 room_ ? "already in a room" : "not connected to the room service");
    if (std::string problem = checkRoomRequest(name, &options); !problem.empty())
        return refuseRoomRequest(true, RoomError::InvalidOptions, problem);
    if (offline_) {
        enterLocalRoom(name, options);
        return true;
    }
    toServer::CreateRoom request;
    request.name = name;
    request.visible = options.isVisible;
    request.maxPlayers = options.maxPlayers;
    request.cleanupCacheOnLeave = options.cleanupCacheOnLeave;
    request.customProperties = options.customRoomProperties;
    request.lobbyKeys = options.customRoomPropertiesForLobby;
    if (!sendMessage(request)) return refuseRoomRequest(true, RoomError::InvalidOperation, "the connection is closed");
    // Joining blocks further room requests until the answer comes, and a JoinedRoom message is
    // accepted in this state alone.
    state_ = ClientState::Joining;
    return true;
}

bool Client::joinRoom(const std::string& name) {
    if (room_ || (!offline_ && state_ != ClientState::ConnectedToMaster))
        return refuseRoomRequest(false, RoomError::InvalidOperation,
                                 room_ ? "already in a room" : "not connected to the room service");
    if (std::string problem = checkRoomRequest(name, nullptr); !problem.empty())
        return refuseRoomRequest(false, RoomError::InvalidOptions, problem);
    // Offline there is no room to find, so joining makes one of that name with default options.
    if (offline_) {
        enterLocalRoom(name, RoomOptions{});
        return true;
    }
    if (!sendMessage(toServer::JoinRoom{name}))
        return refuseRoomRequest(false, RoomError::InvalidOperation, "the connection is closed");
    state_ = ClientState::Joining;
    return true;
}

// Online, the room stays until the service confirms with LeftRoom, and a second call in the
// meantime returns false. Offline, the room goes at once and the events follow at the next
// service.
bool Client::leaveRoom() {
    if (!room_ || state_ == ClientState::Leaving) return false;
    if (offline_) {
        clearRoom();
        later([this] {
            onLeftRoom.raise();
            // A handler of onLeftRoom may already have made a new room or ended offline mode, so
            // both are tested again before the return to the master is announced.
            if (offline_ && !room_) onConnectedToMaster.raise();
        });
        return true;
    }
    if (!sendMessage(toServer::LeaveRoom{})) return false;
    state_ = ClientState::Leaving;
    return true;
}

// The result points into the room's player list, so a player entering or leaving, or the room
// ending, makes it invalid.
const Player* Client::localPlayer() const { return room_ ? room_->player(localActor_) : nullptr; }

const Player* Client::masterClient() const { return room_ ? room_->player(room_->master_) : nullptr; }

bool Client::isMasterClient() const { return room_ && room_->master_ == localActor_; }

bool Client::closeConnection(const Player& player) {
    std::string problem;
    // The first condition that fails supplies the logged reason. Nothing changes locally on
    // success: the player stays in the list until a PlayerLeft message arrives.
    if (!room_ || offline_) problem = "not in an online room";
    else if (!enableCloseConnection) problem = "closing connections is not enabled";
    else if (!isMasterClient()) problem = "only the master client may close connections";
    else if (player.actorNumber == localActor_) problem = "the master client cannot close its own connection";
    else if (!room_->player(player.actorNumber)) problem = "player " + std::to_string(player.actorNumber) + " is not in the room";
    if (!problem.empty()) {
        engine::logError("Cannot close the connection of " + player.nickName + ": " + problem);
        return false;
    }
    return sendMessage(toServer::CloseConnection{player.actorNumber});
}

bool Client::setRoomProperties(const Properties& changes) {
    if (!room_ || !isMasterClient()) {
        engine::logError("Only the master client may change the room's properties");
        return false;
    }
    // The merged set is checked as a whole, because small changes can push the total over a limit.
    // Changes replace or add keys and leave the rest: {a: 1, b: 2} with {b: 3} becomes {a: 1, b:
    // 3}. A failed check leaves the room as it was.
    Properties merged = room_->properties_;
    for (const auto& [key, value] : changes) merged[key] = value;
    if (std::string problem = checkRoomProperties(merged); !problem.empty()) {
        engine::logError("Cannot change the room's properties: " + problem);
        return false;
    }
    room_->properties_ = std::move(merged);
    // The room's own copy is already updated; the message carries the changes, not the whole set.
    if (!offline_) sendMessage(toServer::SetRoomProperties{changes});
    return true;
}

// Leaves the room locally: network-instantiated objects go with it (scene views stay).
void Client::clearRoom() {
    // Queued traffic is dropped even when there is no room. The state and the events are left to
    // the caller.
    held_.clear();
    holding_ = false;
    replication_.clear();
    if (!room_) return;
    // The room goes before its objects, so code that runs while they are destroyed finds no room
    // and sends nothing to it.
    room_.reset();
    localActor_ = 0;
    // Collected first and destroyed afterwards, because destroying a view can lead to
    // unregisterView, which erases from the map being walked.
    std::vector<engine::GameObject*> doomed;
    for (const auto& [id, ref] : views_)
        if (NetworkView* v = ref.get(); v && v->instantiated_) doomed.push_back(&v->gameObject());
    engine::World& world = engine::Device::current().world();
    for (engine::GameObject* object : doomed) world.destroy(*object);
}

// ---- Incoming messages ------------------------------------------------------------------------

template <>
void Client::on(toClient::Welcome& m) {
    if (state_ != ClientState::Connecting) return;
    state_ = ClientState::ConnectedToMaster;
    // Converts milliseconds to seconds, so 2500 gives 2.5; 0 turns keep-alives off.
    keepAliveSeconds_ = m.keepAliveMs / 1000.0;
    onConnectedToMaster.raise();
}

template <>
void Client::on(toClient::Closing& m) {
    // Nothing follows a goodbye from the service: end here rather than wait for the transport.
    closingCause_ = m.cause;
    // Set before connectionLost, which puts the reason in its log line.
    disconnectReason_ = m.reason;
    connectionLost(m.cause);
}

// Logs and leaves the state alone; failed attempts to create or join a room have messages of their
// own, which reset it.
template <>
void Client::on(toClient::Refused& m) {
    engine::logError(std::string("The room service refused ") + opName(m.request) + ": " + m.reason);
}

template <>
void Client::on(toClient::LobbyJoined&) {
    inLobby_ = true;
    onJoinedLobby.raise();
}

template <>
void Client::on(toClient::LobbyLeft&) {
    inLobby_ = false;
    onLeftLobby.raise();
}

template <>
void Client::on(toClient::RoomList& m) {
    // Names and properties are moved out of the message, which nothing reads afterwards. Entries
    // marked as removed are passed on, so listeners have to take those rooms off their own lists.
    std::vector<RoomInfo> list;
    list.reserve(m.rooms.size());
    for (toClient::RoomEntry& e : m.rooms)
        list.push_back({std::move(e.name), e.playerCount, e.maxPlayers, std::move(e.lobbyProperties), e.removed});
    onRoomListUpdate.raise(list);
}

template <>
void Client::on(toClient::CreateRoomFailed& m) {
    // The state is reset before the event, so a handler can make another attempt at once.
    if (state_ == ClientState::Joining) state_ = ClientState::ConnectedToMaster;
    onCreateRoomFailed.raise(m.code, m.message);
}

// Mirrors CreateRoomFailed: the Joining state ends first, then the listeners hear of it.
template <>
void Client::on(toClient::JoinRoomFailed& m) {
    if (state_ == ClientState::Joining) state_ = ClientState::ConnectedToMaster;
    onJoinRoomFailed.raise(m.code, m.message);
}

template <>
void Client::on(toClient::JoinedRoom& m) {
    // An answer that no request is waiting for is ignored, so it cannot replace a room.
    if (state_ != ClientState::Joining) return;
    room_.reset(new Room(*this));
    room_->name_ = m.name;
    room_->maxPlayers_ = m.maxPlayers;
    room_->visible_ = m.visible;
    room_->cleanupCacheOnLeave_ = m.cleanupCacheOnLeave;
    room_->properties_ = std::move(m.customProperties);
    room_->lobbyKeys_ = std::move(m.lobbyKeys);
    for (const toClient::PlayerEntry& p : m.players)
        room_->players_.push_back({p.actor, p.nickName, p.actor == m.localActor});
    // players_ is kept in ascending order of actor number; PlayerEntered finds its insertion point
    // by binary search and depends on this.
    std::sort(room_->players_.begin(), room_->players_.end(),
              [](const Player& a, const Player& b) { return a.actorNumber < b.actorNumber; });
    room_->master_ = m.masterActor;
    localActor_ = m.localActor;
    nextViewSlot_ = 1;
    state_ = ClientState::Joined;
    // Entering a room ends the stay in the lobby without an onLeftLobby event.
    inLobby_ = false;
    // With scene sync on, messages about objects wait until a scene has loaded, so objects are not
    // created in the scene about to be replaced. It must be set before the event: a handler that
    // loads the scene at once would otherwise clear the flag too early, and the hold would begin
    // afterwards.
    holding_ = automaticallySyncScene;
    onJoinedRoom.raise();
}

template <>
void Client::on(toClient::LeftRoom&) {
    // Without a pending leave request the message is ignored. Until it arrives the room and its
    // objects are still there.
    if (state_ != ClientState::Leaving) return;
    clearRoom();
    state_ = ClientState::ConnectedToMaster;
    onLeftRoom.raise();
    // Back on the service's main floor, as after connecting: the menu that follows rejoins the lobby.
    later([this] {
        // The onLeftRoom handler may have asked for another room or disconnected, and then this
        // announcement would be false.
        if (state_ == ClientState::ConnectedToMaster) onConnectedToMaster.raise();
    });
}

template <>
void Client::on(toClient::PlayerEntered& m) {
    // A player already in the list is not added or announced again.
    if (!room_ || room_->player(m.player.actor)) return;
    Player player{m.player.actor, m.player.nickName, false};
    auto& players = room_->players_;
    // Inserts in order: actor 2 joining 1 and 3 gives 1, 2, 3.
    players.insert(std::upper_bound(players.begin(), players.end(), player,
                                    [](const Player& a, const Player& b) { return a.actorNumber < b.actorNumber; }),
                   player);
    onPlayerEnteredRoom.raise(player);
}

template <>
void Client::on(toClient::PlayerLeft& m) {
    if (!room_) return;
    auto& players = room_->players_;
    auto it = std::find_if(players.begin(), players.end(), [&](const Player& p) { return p.actorNumber == m.actor; });
    if (it == players.end()) return;
    // Copied before the erase, so the event can still describe the player who is gone from the
    // room.
    const Player left = *it;
    players.erase(it);
    onPlayerLeftRoom.raise(left);
}

template <>
void Client::on(toClient::PlayerRenamed& m) {
    // The name changes silently; no event tells listeners about it.
    if (!room_) return;
    for (Player& p : room_->players_)
        if (p.actorNumber == m.player.actor) p.nickName = m.player.nickName;
}

template <>
void Client::on(toClient::MasterChanged& m) {
    if (!room_) return;
    // The new master is stored even if that player is not in the list, but the event needs a known
    // player. The copy below protects the handler's argument, which would dangle if the handler
    // left the room.
    room_->master_ = m.actor;
    if (const Player* master = room_->player(m.actor)) {
        const Player copy = *master;
        onMasterClientSwitched.raise(copy);
    }
}

template <>
void Client::on(toClient::RoomPropertiesChanged& m) {
    if (!room_) return;
    // Merges like setRoomProperties: keys not mentioned keep their values. No event is raised.
    for (auto& [key, value] : m.properties) room_->properties_[key] = std::move(value);
}

template <>
void Client::on(toClient::Instantiated& m) {
    if (!room_) return;
    // The object that already has the id wins and the new one is not created, since calls and
    // replication find their object by id alone.
    if (NetworkView* existing = view(m.body.viewId)) {
        engine::logError("The room instantiated \"" + m.body.prefab + "\" with view id " +
                         std::to_string(m.body.viewId) + ", which \"" + existing->gameObject().name() + "\" has");
        return;
    }
    spawn(m.body.prefab, m.body.pose, m.body.viewId, m.owner, {});
}

template <>
void Client::on(toClient::Destroyed& m) {
    // An unknown id is ignored, because the object may already be gone here.
    if (NetworkView* v = view(m.viewId)) engine::Device::current().world().destroy(v->gameObject());
}

template <>
void Client::on(toClient::Rpc& m) {
    if (!room_) return;
    // The object may have been destroyed here while the call was on its way, so a missing view
    // costs a warning and the call is dropped.
    NetworkView* v = view(m.body.viewId);
    if (!v) {
        engine::logWarning("Received RPC \"" + m.body.method + "\" for view " + std::to_string(m.body.viewId) +
                           ", which does not exist here");
        return;
    }
    dispatchRpc(*v, m.body.method, m.body.args, m.sender);
}

template <>
void Client::on(toClient::Replicated& m) {
    if (!room_) return;
    // States for unknown views, or for objects without a Replicator, are skipped silently, as this
    // traffic is unreliable and may arrive before or after its object's life.
    for (const ViewState& state : m.body.views)
        if (NetworkView* v = view(state.viewId))
            if (Replicator* r = v->gameObject().getComponent<Replicator>()) r->receive(state);
}

void Client::received(ByteView bytes) {
    ServerMessage message;
    std::string error;
    // A message that cannot be decoded ends the connection instead of being skipped. The cause and
    // reason are stored first so that connectionLost reports them.
    if (!decodeServerMessage(bytes, message, error)) {
        engine::logError("The room service sent a malformed message (" + error + "); disconnecting");
        disconnectReason_ = error;
        closingCause_ = DisconnectCause::ProtocolViolation;
        connectionLost(DisconnectCause::ProtocolViolation);
        return;
    }
    // These four concern objects in the scene. Other messages, such as players entering or a new
    // master, are handled at once even during a hold.
    const bool roomEvent = std::holds_alternative<toClient::Instantiated>(message) ||
                           std::holds_alternative<toClient::Destroyed>(message) ||
                           std::holds_alternative<toClient::Rpc>(message) ||
                           std::holds_alternative<toClient::Replicated>(message);
    // Once anything is held, later room events queue behind it even after the hold has ended.
    // Otherwise a call to a view could overtake the Instantiated message that creates it. Without
    // a room such messages are dropped.
    if (roomEvent && (holding_ || !held_.empty())) {
        if (room_) held_.push_back(std::move(message));
        return;
    }
    std::visit([this](auto& m) { on(m); }, message);
}

void Client::flushHeld() {
    // The conditions are tested before each message, because a handler may leave the room or start
    // a new hold. The message is taken off the queue before it is handled, since clearRoom empties
    // held_.
    while (!holding_ && !held_.empty() && room_) {
        ServerMessage message = std::move(held_.front());
        held_.pop_front();
        std::visit([this](auto& m) { on(m); }, message);
    }
    if (!room_) held_.clear();
}

// ---- Views and calls --------------------------------------------------------------------------

NetworkView* Client::view(std::int32_t viewId) const {
    // Null covers both an unknown id and an entry whose view has been destroyed.
    auto it = views_.find(viewId);
    return it == views_.end() ? nullptr : it->second.get();
}

void Client::registerView(NetworkView& v) {
    // The first view keeps a disputed id. The second stays unregistered, and sendRpc then refuses
    // its calls. An entry whose view is gone is simply overwritten.
    if (NetworkView* other = view(v.viewId_); other && other != &v) {
        engine::logError("View id " + std::to_string(v.viewId_) + " of \"" + v.gameObject().name() +
                         "\" is already used by \"" + other->gameObject().name() + "\"");
        return;
    }
    views_[v.viewId_] = engine::Ref<NetworkView>(&v);
    v.registered_ = true;
}

void Client::unregisterView(NetworkView& v) {
    if (!v.registered_) return;
    v.registered_ = false;
    auto it = views_.find(v.viewId_);
    // Erases the entry if it is this view's own or its view is gone, so another live view
    // registered under the id is left alone.
    if (it != views_.end() && (it->second.get() == &v || !it->second)) views_.erase(it);
}

// The actor in charge of a view, or 0 outside a room. Scene views, room objects with owner 0 and
// objects whose owner has left fall to the master: if actor 3 leaves while 1 is master, 3's
// objects answer to 1.
std::int32_t Client::controllerOf(const NetworkView& v) const {
    if (!room_) return 0;
    if (!v.instantiated_ || v.owner_ == 0 || !room_->player(v.owner_)) return room_->master_;
    return v.owner_;
}

void Client::sendRpc(NetworkView& v, std::string_view method, RpcTarget target, std::int32_t targetActor,
                     bool replaceBuffered, engine::ObjectArray&& args) {
    auto refuse = [&](const std::string& problem) {
        engine::logError("RPC \"" + std::string(method) + "\" on view " + std::to_string(v.viewId_) + ": " + problem);
    };
    // Everything is checked before anything is sent or run, so a refused call has no effect
    // anywhere.
    if (!v.registered_) return refuse("the view is not registered");
    if (method.empty() || method.size() > kMaxMethodName) return refuse("bad method name");
    if (std::string problem = checkValues(args, kArgLimits, kMaxRpcArgs); !problem.empty())
        return refuse("arguments " + problem);
    if (!room_) return refuse("not in a room");
    if (target == RpcTarget::Player && !room_->player(targetActor))
        return refuse("player " + std::to_string(targetActor) + " is not in the room");

    // A call that concerns this player alone skips the service. For example, MasterClient runs
    // here without a message if this player is the master, and is sent without running here if
    // not.
    const bool toSelfOnly = (target == RpcTarget::MasterClient && isMasterClient()) ||
                            (target == RpcTarget::Player && targetActor == localActor_);
    const bool runHere = toSelfOnly || target == RpcTarget::All || target == RpcTarget::AllBuffered;
    toServer::Rpc message;
    // The arguments are moved into the message, so the local call below reads them from there. The
    // target actor is 0 unless one player is addressed, and replacing applies to buffered targets
    // alone.
    message.body = {v.viewId_, std::string(method), target, target == RpcTarget::Player ? targetActor : 0,
                    replaceBuffered && isBuffered(target), std::move(args)};
    // Sent before it runs here, so calls the handler makes in turn reach the others after it. Once
    // this player's leave request is on its way the service no longer takes its calls.
    if (!offline_ && !toSelfOnly && state_ == ClientState::Joined) sendMessage(message);
    if (runHere) dispatchRpc(v, message.body.method, message.body.args, localActor_);
}

void Client::dispatchRpc(NetworkView& v, std::string_view method, const engine::ObjectArray& args, std::int32_t sender) {
    RpcInfo info;
    // The sender may have left before the call is handled; the handler then gets the actor number
    // with an empty name.
    if (const Player* p = room_ ? room_->player(sender) : nullptr) info.sender = *p;
    else info.sender = Player{sender, {}, sender == localActor_};
    info.view = &v;
    engine::GameObject& object = v.gameObject();
    // Handlers can destroy components or add new ones, so the receivers are gathered first as
    // references, and each is tested before use.
    std::vector<engine::Ref<engine::Component>> receivers;
    for (const auto& c : object.components())
        if (dynamic_cast<RpcHandlers*>(c.get())) receivers.emplace_back(c.get());
    bool handled = false;
    // The call sits to the right of |=, which does not short-circuit, so a component still gets
    // its turn after an earlier one has handled the call.
    for (const auto& ref : receivers)
        if (engine::Component* c = ref.get()) handled |= dynamic_cast<RpcHandlers*>(c)->invokeRpc(method, args, info);
    if (!handled) {
        // Gathers the signatures known under this name, so the error shows what was sent beside
        // what would have been accepted.
        std::string known;
        for (const auto& ref : receivers)
            if (engine::Component* c = ref.get()) known += dynamic_cast<RpcHandlers*>(c)->describeRpc(method);
        engine::logError("RPC \"" + std::string(method) + "\" on \"" + object.name() + "\" (view " +
                         std::to_string(v.viewId_) + "): no handler takes " + describeArgs(args) +
                         (known.empty() ? "" : "; there is " + known));
    }
}

// ---- Network objects --------------------------------------------------------------------------

std::int32_t Client::allocateViewId() {
    // Each actor has a block of ids of its own, so players can pick ids without asking anyone. If
    // a block were 1000 wide, actor 2 would use 2001 to 2999; slot 0 is never handed out.
    const std::int32_t base = localActor_ * kViewIdsPerActor;
    for (std::int32_t tries = 0; tries < kViewIdsPerActor - 1; ++tries) {
        const std::int32_t slot = nextViewSlot_;
        // Goes on from the last slot used and wraps from the end to 1, so an id just freed is not
        // reused straight away.
        nextViewSlot_ = nextViewSlot_ == kViewIdsPerActor - 1 ? 1 : nextViewSlot_ + 1;
        if (!view(base + slot)) return base + slot;
    }
    // Every slot was tried and found in use; 0 tells instantiateAs that no id is free.
    return 0;
}

engine::GameObject* Client::spawn(const std::string& prefab, const Pose& pose, std::int32_t viewId, std::int32_t owner,
                                  const std::function<void()>& beforeAwake) {
    engine::Device& device = engine::Device::current();
    if (!device.prefabs().has(prefab)) {
        engine::logError("Cannot instantiate unknown prefab \"" + prefab + "\" over the network");
        return nullptr;
    }
    engine::World& world = device.world();
    // The batch holds back awake until the view knows its id and owner, so components that ask
    // "is this mine?" when they are created get the right answer.
    world.beginBatch();
    engine::GameObject* object = device.prefabs().instantiate(prefab, pose.position, pose.rotation);
    NetworkView* v = object ? object->getComponent<NetworkView>() : nullptr;
    if (object && !v) {
        engine::logError("Prefab \"" + prefab + "\" has no NetworkView on its root");
        // Removed while the batch is still open, so the components of an unusable object never
        // awake.
        world.destroyImmediate(*object);
        object = nullptr;
    }
    if (v) {
        // These fields have to be set before endBatch, when the components awake and may register
        // the view or ask who controls it.
        v->viewId_ = viewId;
        v->owner_ = owner;
        v->instantiated_ = true;
        v->prefab_ = prefab;
        // For objects made here this sends the Instantiate message. Calls made while the
        // components awake are therefore sent after it and find the object on the other side.
        if (beforeAwake) beforeAwake();
    }
    // A component may destroy the object while it awakes; the reference then yields null instead
    // of a dangling pointer.
    const engine::Ref<engine::GameObject> result(object);
    world.endBatch();
    return result.get();
}

// Shared by both public forms; they differ in the owner, which is 0 for a room object, so control
// of it follows the master. An unknown prefab or one without a NetworkView returns null from spawn
// before anything is sent.
engine::GameObject* Client::instantiateAs(const std::string& prefab, glm::vec3 position, glm::quat rotation,
                                          bool roomObject) {
    const std::string what = "Cannot instantiate \"" + prefab + "\"";
    if (!room_) return engine::logError(what + ": not in a room"), nullptr;
    if (roomObject && !isMasterClient()) return engine::logError(what + ": only the master client makes room objects"), nullptr;
    if (prefab.empty() || prefab.size() > kMaxPrefabName) return engine::logError(what + ": bad prefab name"), nullptr;
    const std::int32_t viewId = allocateViewId();
    if (viewId == 0) return engine::logError(what + ": this player has no free view id"), nullptr;
    toServer::Instantiate message;
    message.body = {viewId, prefab, Pose{position, rotation}, roomObject};
    // The lambda runs inside spawn, before this function returns, so capturing locals by reference
    // holds. While a leave request is pending the object is created here without telling the
    // others.
    return spawn(prefab, message.body.pose, viewId, roomObject ? 0 : localActor_, [&] {
        if (!offline_ && state_ == ClientState::Joined) sendMessage(message);
    });
}

engine::GameObject* Client::instantiate(const std::string& prefab, glm::vec3 position, glm::quat rotation) {
    return instantiateAs(prefab, position, rotation, false);
}

engine::GameObject* Client::instantiateRoomObject(const std::string& prefab, glm::vec3 position, glm::quat rotation) {
    return instantiateAs(prefab, position, rotation, true);
}

bool Client::destroy(engine::GameObject& object) {
    NetworkView* v = object.getComponent<NetworkView>();
    if (!v || !v->instantiated_) {
        engine::logError("Cannot destroy \"" + object.name() + "\" over the network: it was not instantiated over it");
        return false;
    }
    // Controlling the object is enough, so the master may destroy room objects and those of
    // players who have left. Outside a room there is nobody to ask, and the object is just
    // destroyed locally.
    if (room_ && controllerOf(*v) != localActor_) {
        engine::logError("Cannot destroy \"" + object.name() + "\": it belongs to another player");
        return false;
    }
    if (room_ && !offline_) sendMessage(toServer::Destroy{v->viewId_});
    engine::Device::current().world().destroy(object);
    return true;
}

// ---- Replication ------------------------------------------------------------------------------

void Client::queueReplication(ViewState state) {
    // Once a leave request is on its way the service no longer counts this player in the room.
    if (room_ && !offline_ && state_ == ClientState::Joined) replication_.push_back(std::move(state));
}

void Client::sendQueuedReplication() {
    // States queued before the player began to leave or lost the connection are dropped, not kept
    // for a later room.
    if (state_ != ClientState::Joined) replication_.clear();
    if (replication_.empty()) return;
    toServer::Replicate message;
    // Splits the queue into messages of at most kMaxReplicatedViews states. With a limit of 100,
    // for instance, 250 states would go out as 100, 100 and 50.
    for (std::size_t at = 0; at < replication_.size(); at += kMaxReplicatedViews) {
        const std::size_t end = std::min(replication_.size(), at + kMaxReplicatedViews);
        // The states are moved, not copied, which leaves husks in the queue until it is cleared
        // below.
        message.body.views.assign(std::make_move_iterator(replication_.begin() + static_cast<std::ptrdiff_t>(at)),
                                  std::make_move_iterator(replication_.begin() + static_cast<std::ptrdiff_t>(end)));
        sendMessage(message, Delivery::Unreliable);
    }
    replication_.clear();
}

// ---- Room -------------------------------------------------------------------------------------

const engine::Value* Room::property(std::string_view key) const {
    // The pointer leads into the room's property map, so it should be used at once rather than
    // kept: setRoomProperties replaces the whole map.
    auto it = properties_.find(key);
    return it == properties_.end() ? nullptr : &it->second;
}

bool Room::setCustomProperties(const Properties& changes) {
    // Compares with the client's present room, so a caller holding on to an earlier room cannot
    // change the properties of the new one. The master check and the limits are in
    // Client::setRoomProperties.
    if (client_->currentRoom() != this) {
        engine::logError("Cannot change the properties of a room this device has left");
        return false;
    }
    return client_->setRoomProperties(changes);
}

// Null means no such player is in the room; callers use that as the membership test. The pointer
// leads into players_ and does not survive changes to that list.
const Player* Room::player(std::int32_t actorNumber) const {
    for (const Player& p : players_)
        if (p.actorNumber == actorNumber) return &p;
    return nullptr;
}

}  // namespace net
