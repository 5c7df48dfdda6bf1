// The room server core over the in-memory transport, spoken to by hand: lobby, rooms, master
// client, cached calls, and the rules it enforces against clients that break them.
#include "net/server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/memory_transport.h"
#include "raw_client.h"

namespace net {
namespace {

using engine::ObjectArray;
using engine::Value;
using testing_net::RawClient;

// Drives a room service held in the test process, with hand-written clients, and checks what each
// client receives, what is logged and what the service still holds afterwards. A test queues
// requests with send, calls settle to run the service and deliver its answers, then takes messages
// out of the clients' inboxes by kind. Time passes by the seconds given to service.step, so
// timeouts and refilling allowances need no real waiting. Derived fixtures differ mainly in their
// ServerSettings; those built on HostileClientTest start with a room of three players and finish
// many tests by proving that the honest ones can still talk.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RoomServerTest : public ::testing::Test {
protected:
    // Settings are fixed when the service is built, so a test that needs others gets its own
    // fixture class. Log lines are captured from the start for logged() to search.
    explicit RoomServerTest(ServerSettings settings = {}) : service(std::move(settings)) {
        service.log().messageReceived.add(
            [this](const std::string& line, const std::string&, engine::LogType) { log.push_back(line); });
    }

    // Lets every queued message reach the server and every answer reach its client.
    void settle() {
        // The service steps before the clients poll, so an answer is delivered in the same round
        // as its request. The further rounds carry what follows from it, such as a closing and the
        // notices it causes.
        for (int i = 0; i < 3; ++i) {
            service.step();
            for (auto& c : clients) c->poll();
        }
    }

    // Connects without a Hello, for tests of the handshake itself. The client is held by pointer,
    // so the reference survives later additions to the vector.
    RawClient& open(const std::string& address = {}) {
        clients.push_back(std::make_unique<RawClient>(service.connect(address)));
        settle();
        return *clients.back();
    }

    RawClient& connect(const std::string& nick, const std::string& gameVersion = "1.0",
                       const std::string& address = {}) {
        RawClient& c = open(address);
        c.send(toServer::Hello{kProtocolVersion, gameVersion, nick});
        settle();
        // Takes the Welcome out of the inbox, so tests start without it, and reports a refused
        // handshake under the client's nickname.
        EXPECT_EQ(c.take<toClient::Welcome>().size(), 1u) << nick;
        return c;
    }

    // The creator becomes actor 1. Its JoinedRoom is taken out here, so a test that needs the
    // fields of that message has to send the request itself.
    RawClient& create(const std::string& nick, toServer::CreateRoom room) {
        RawClient& c = connect(nick);
        c.send(room);
        settle();
        EXPECT_EQ(c.take<toClient::JoinedRoom>().size(), 1u) << nick;
        return c;
    }

    // Actor numbers follow the order of joining: in a room where nobody has left, the first to
    // join after the creator is 2, the next 3.
    RawClient& join(const std::string& nick, const std::string& room) {
        RawClient& c = connect(nick);
        c.send(toServer::JoinRoom{room});
        settle();
        EXPECT_EQ(c.take<toClient::JoinedRoom>().size(), 1u) << nick;
        return c;
    }

    static toServer::CreateRoom room(const std::string& name, bool cleanup = true) {
        toServer::CreateRoom r;
        r.name = name;
        // The tests of buffer shares count on five places.
        r.maxPlayers = 5;
        r.cleanupCacheOnLeave = cleanup;
        return r;
    }

    // Leaves the actor field at 0. A call to a single player needs that field and is written out
    // as a full Rpc instead.
    static toServer::Rpc call(std::int32_t viewId, const std::string& method, RpcTarget target,
                              ObjectArray args = {}, bool replace = false) {
        return toServer::Rpc{{viewId, method, target, 0, replace, std::move(args)}};
    }

    static std::vector<std::string> methods(const std::vector<toClient::Rpc>& calls) {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.body.method);
        return out;
    }

    // The kinds of the messages in a client's inbox, in order.
    static std::vector<std::string> kinds(const RawClient& c) {
        std::vector<std::string> out;
        // Reads the inbox without emptying it, unlike take, so a test can check the order first
        // and the contents after.
        for (const ServerMessage& m : c.inbox) std::visit([&](const auto& x) { out.push_back(x.kName); }, m);
        return out;
    }

    bool logged(const std::string& part) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return contains(l, part); });
    }

    // Declared before the clients, so it is destroyed after them and their connections never
    // outlive the service.
    MemoryRoomService service;
    std::vector<std::unique_ptr<RawClient>> clients;
    std::vector<std::string> log;
};

TEST_F(RoomServerTest, AnotherProtocolVersionIsRefusedWithAReasonToShow) {
    RawClient& c = open();
    c.send(toServer::Hello{kProtocolVersion + 1, "1.0", "old"});
    settle();
    const auto closing = c.takeOne<toClient::Closing>();
    // The reason reaches the client as a message before the connection ends, which is why both the
    // Closing and the disconnected state are checked.
    EXPECT_EQ(closing.cause, DisconnectCause::VersionMismatch);
    EXPECT_TRUE(contains(closing.reason, "protocol")) << closing.reason;
    EXPECT_TRUE(c.disconnected);
    EXPECT_EQ(service.server().connectionCount(), 0u);
}

TEST_F(RoomServerTest, GameVersionsNeverMeet) {
    RawClient& host = create("host", room("shared name"));
    (void)host;
    RawClient& other = connect("other", "2.0");
    other.send(toServer::JoinLobby{});
    // The room exists under version 1.0, yet a client of 2.0 gets the same code as for a name that
    // nobody uses.
    other.send(toServer::JoinRoom{"shared name"});
    settle();
    EXPECT_EQ(other.take<toClient::LobbyJoined>().size(), 1u);
    EXPECT_TRUE(other.take<toClient::RoomList>().empty());
    EXPECT_EQ(other.takeOne<toClient::JoinRoomFailed>().code, static_cast<std::int32_t>(RoomError::RoomNotFound));
}

class PinnedVersionTest : public RoomServerTest {
protected:
    // Static because it is called to build the base class argument, before the fixture object
    // exists.
    static ServerSettings pinned() {
        ServerSettings s;
        s.gameVersion = "1.0";
        return s;
    }
    PinnedVersionTest() : RoomServerTest(pinned()) {}
};

TEST_F(PinnedVersionTest, AServicePinnedToAGameVersionRefusesOthers) {
    RawClient& c = open();
    c.send(toServer::Hello{kProtocolVersion, "0.9", "old"});
    settle();
    const auto closing = c.takeOne<toClient::Closing>();
    EXPECT_EQ(closing.cause, DisconnectCause::VersionMismatch);
    EXPECT_TRUE(contains(closing.reason, "1.0") && contains(closing.reason, "0.9")) << closing.reason;
    // The pinned version itself is still let in; connect checks for the Welcome.
    connect("current", "1.0");
}

TEST_F(RoomServerTest, TheLobbyListsVisibleRoomsWithTheirListedProperties) {
    RawClient& browser = connect("browser");
    browser.send(toServer::JoinLobby{});
    settle();
    EXPECT_EQ(browser.take<toClient::LobbyJoined>().size(), 1u);

    toServer::CreateRoom listed = room("listed");
    // The seed is left out of the lobby keys below and so must not appear in the listing, although
    // it is a property of the room.
    listed.customProperties = {{"v", Value("1.0")}, {"t", Value(std::int32_t{13})}, {"seed", Value(std::int32_t{7})}};
    listed.lobbyKeys = {"v", "t"};
    create("host", listed);
    toServer::CreateRoom hidden = room("hidden");
    hidden.visible = false;
    create("loner", hidden);
    // Exactly one list is expected although two rooms were created since the last look: the hidden
    // room causes no update.
    auto update = browser.takeOne<toClient::RoomList>();
    ASSERT_EQ(update.rooms.size(), 1u);
    EXPECT_EQ(update.rooms[0].name, "listed");
    EXPECT_EQ(update.rooms[0].playerCount, 1);
    EXPECT_EQ(update.rooms[0].maxPlayers, 5);
    EXPECT_EQ(update.rooms[0].lobbyProperties, (Properties{{"t", Value(std::int32_t{13})}, {"v", Value("1.0")}}));

    RawClient& guest = join("guest", "listed");
    // An update goes out when the number of players changes, not only when rooms appear or go.
    EXPECT_EQ(browser.takeOne<toClient::RoomList>().rooms.at(0).playerCount, 2);
    // A hidden room is joined by its name.
    join("friend", "hidden");
    EXPECT_TRUE(browser.take<toClient::RoomList>().empty());

    // A newcomer to the lobby gets the whole list at once.
    RawClient& late = connect("late");
    late.send(toServer::JoinLobby{});
    settle();
    EXPECT_EQ(late.takeOne<toClient::RoomList>().rooms.size(), 1u);

    guest.send(toServer::LeaveRoom{});
    settle();
    EXPECT_EQ(guest.take<toClient::LeftRoom>().size(), 1u);
    EXPECT_EQ(browser.takeOne<toClient::RoomList>().rooms.at(0).playerCount, 1);
    // Clients are stored in order of connecting: the browser is 0 and the host 1.
    clients[1]->send(toServer::LeaveRoom{});  // the host, the last one in
    settle();
    const auto gone = browser.takeOne<toClient::RoomList>();
    // A closed room is reported as an entry marked removed, not by leaving it out of the list.
    EXPECT_TRUE(gone.rooms.at(0).removed);
    EXPECT_EQ(service.server().roomCount(), 1u);  // the hidden one
    EXPECT_TRUE(logged("room \"listed\" closed"));
}

TEST_F(RoomServerTest, RoomRequestsThatCannotBeMetFailWithACode) {
    create("host", room("taken"));
    toServer::CreateRoom full = room("full");
    full.maxPlayers = 1;
    create("alone", full);
    // The size 200 passes the decoder, so the request fails with a code and does not cost the
    // client its connection.
    toServer::CreateRoom huge = room("huge");
    huge.maxPlayers = 200;

    struct Case {
        const char* what;
        std::function<void(RawClient&)> request;
        bool create;
        RoomError code;
    };
    const Case cases[] = {
        {"name taken", [](RawClient& c) { c.send(room("taken")); }, true, RoomError::RoomNameTaken},
        {"over the service's player limit", [&](RawClient& c) { c.send(huge); }, true, RoomError::InvalidOptions},
        {"no such room", [](RawClient& c) { c.send(toServer::JoinRoom{"nowhere"}); }, false, RoomError::RoomNotFound},
        {"full room", [](RawClient& c) { c.send(toServer::JoinRoom{"full"}); }, false, RoomError::RoomFull},
    };
    for (const Case& c : cases) {
        // A new connection per case keeps one failure from affecting the next; the case label
        // doubles as the nickname.
        RawClient& client = connect(c.what);
        c.request(client);
        settle();
        const std::int32_t code = c.create ? client.takeOne<toClient::CreateRoomFailed>().code
                                           : client.takeOne<toClient::JoinRoomFailed>().code;
        EXPECT_EQ(code, static_cast<std::int32_t>(c.code)) << c.what;
    }
    // A client already in a room may not create another, even under a free name.
    RawClient& inside = join("inside", "taken");
    inside.send(room("second"));
    settle();
    EXPECT_EQ(inside.takeOne<toClient::CreateRoomFailed>().code, static_cast<std::int32_t>(RoomError::InvalidOperation));
}

TEST_F(RoomServerTest, TheLowestRemainingActorBecomesMaster) {
    RawClient& a = create("a", room("r"));
    RawClient& b = join("b", "r");
    RawClient& c = join("c", "r");
    // Clears what joining produced, so the lists below hold only what the departure of a causes.
    b.inbox.clear();
    c.inbox.clear();
    a.close();
    settle();
    EXPECT_EQ(kinds(b), (std::vector<std::string>{"PlayerLeft", "MasterChanged"}));
    EXPECT_EQ(c.takeOne<toClient::PlayerLeft>().actor, 1);
    // With actor 1 gone, 2 and 3 remain, and 2 is the lower. The departure is announced before the
    // new master.
    EXPECT_EQ(c.takeOne<toClient::MasterChanged>().actor, 2);
    EXPECT_EQ(service.server().roomStats("1.0", "r")->masterActor, 2);
    EXPECT_TRUE(logged("actor 2 is the master client now"));
}

TEST_F(RoomServerTest, ALateJoinerGetsTheCacheInOrderAndNothingUnbuffered) {
    RawClient& host = create("host", room("r"));
    // Id 10001 lies in the range of actor 1, the host. Id 5, used further down, lies below the
    // player ranges, and any player in the room may call on it.
    host.send(toServer::Instantiate{{10001, "Player", Pose{{1, 2, 3}, {}}, false}});
    host.send(call(10001, "setIndexRpc", RpcTarget::OthersBuffered, {Value(std::int32_t{1})}));
    host.send(call(10001, "effect", RpcTarget::Others));
    host.send(call(5, "clock", RpcTarget::AllBuffered, {Value(12.5f)}));
    host.send(toServer::Instantiate{{10002, "Zombie", Pose{}, true}});
    settle();

    RawClient& late = join("late", "r");
    // Objects and calls are replayed as one sequence in the order they were sent, so a call never
    // arrives before the object it is for. The unbuffered effect call is absent.
    EXPECT_EQ(kinds(late), (std::vector<std::string>{"Instantiated", "Rpc", "Rpc", "Instantiated"}));
    auto made = late.take<toClient::Instantiated>();
    EXPECT_EQ(made[0].owner, 1);
    EXPECT_EQ(made[0].body.pose.position, glm::vec3(1, 2, 3));
    EXPECT_EQ(made[1].owner, 0);  // a room object
    const auto calls = late.take<toClient::Rpc>();
    EXPECT_EQ(methods(calls), (std::vector<std::string>{"setIndexRpc", "clock"}));
    EXPECT_EQ(calls[0].sender, 1);
    EXPECT_EQ(calls[1].body.args, (ObjectArray{Value(12.5f)}));
}

TEST_F(RoomServerTest, ALeaverTakesItsCallsAndObjectsWhenTheRoomAsks) {
    for (bool cleanup : {true, false}) {
        // The two rounds share one service, so each needs a room name of its own.
        const std::string name = cleanup ? "clean" : "keep";
        RawClient& host = create("host", room(name, cleanup));
        RawClient& guest = join("guest", name);
        guest.send(toServer::Instantiate{{20001, "Player", Pose{}, false}});
        guest.send(call(20001, "SpawnRpc", RpcTarget::OthersBuffered));
        guest.send(call(7, "sendPlayerData", RpcTarget::AllBuffered, {Value("guest")}));
        host.send(call(7, "hostState", RpcTarget::OthersBuffered));
        settle();
        host.inbox.clear();
        guest.close();
        settle();
        if (cleanup) {
            // The others are told that the object is gone before they hear that its owner left.
            EXPECT_EQ(kinds(host), (std::vector<std::string>{"Destroyed", "PlayerLeft"}));
            EXPECT_EQ(host.takeOne<toClient::Destroyed>().viewId, 20001);
        } else {
            EXPECT_EQ(kinds(host), (std::vector<std::string>{"PlayerLeft"}));
        }
        RawClient& late = join("late", name);
        // Both players called on view 7, and with cleanup only the host's call stays: cached calls
        // are removed by who sent them, not by the view they are for.
        std::vector<std::string> expected = {"hostState"};
        if (!cleanup) expected = {"SpawnRpc", "sendPlayerData", "hostState"};
        EXPECT_EQ(methods(late.take<toClient::Rpc>()), expected) << name;
        EXPECT_EQ(late.take<toClient::Instantiated>().size(), cleanup ? 0u : 1u) << name;
    }
}

TEST_F(RoomServerTest, RemovingAnObjectRemovesItsCachedCalls) {
    RawClient& host = create("host", room("r"));
    host.send(toServer::Instantiate{{10001, "Zombie", Pose{}, true}});
    host.send(call(10001, "takeDamageRpc", RpcTarget::AllBuffered, {Value(std::uint8_t{10}), Value(false)}));
    host.send(call(5, "clock", RpcTarget::AllBuffered));
    host.send(toServer::Destroy{10001});
    settle();
    // Of the three cached events, the object and its damage call go together; the clock call on
    // view 5 stays.
    EXPECT_EQ(service.server().roomStats("1.0", "r")->cachedEvents, 1u);
    RawClient& late = join("late", "r");
    EXPECT_EQ(kinds(late), (std::vector<std::string>{"Rpc"}));
    late.inbox.clear();
    // A call for the removed object is no longer relayed.
    host.send(call(10001, "takeDamageRpc", RpcTarget::Others, {Value(std::uint8_t{10}), Value(false)}));
    settle();
    EXPECT_TRUE(late.inbox.empty());
}

TEST_F(RoomServerTest, ReplaceModeKeepsOnlyTheLatestStateCall) {
    RawClient& host = create("host", room("r"));
    host.send(toServer::Instantiate{{10001, "Player", Pose{}, false}});
    // States 1, 2 and 0 are sent in replace mode, so each pushes out the one before and a single
    // call stays cached.
    for (std::int32_t state : {1, 2, 0})
        host.send(call(10001, "setWalkingState", RpcTarget::OthersBuffered, {Value(state)}, true));
    host.send(call(10001, "itemDequipRequest", RpcTarget::AllBuffered));
    host.send(call(10001, "setWalkingState", RpcTarget::OthersBuffered, {Value(std::int32_t{2})}, true));
    settle();
    RawClient& late = join("late", "r");
    const auto calls = late.take<toClient::Rpc>();
    // The replacing call goes to the end of the cache and does not take over the old place. The
    // dequip request was sent after the first three states, so it now comes first.
    EXPECT_EQ(methods(calls), (std::vector<std::string>{"itemDequipRequest", "setWalkingState"}));
    EXPECT_EQ(calls[1].body.args, (ObjectArray{Value(std::int32_t{2})}));
}

TEST_F(RoomServerTest, CallsReachTheirTargetsStampedWithTheTrueSender) {
    RawClient& host = create("host", room("r"));
    RawClient& a = join("a", "r");
    RawClient& b = join("b", "r");
    for (auto& c : clients) c->inbox.clear();
    b.send(call(5, "toMaster", RpcTarget::MasterClient));
    // Target Player with actor 2, which is a, the second to enter the room.
    b.send(toServer::Rpc{{5, "toA", RpcTarget::Player, 2, false, {}}});
    b.send(call(5, "toOthers", RpcTarget::Others));
    settle();
    EXPECT_EQ(methods(host.take<toClient::Rpc>()), (std::vector<std::string>{"toMaster", "toOthers"}));
    const auto atA = a.take<toClient::Rpc>();
    EXPECT_EQ(methods(atA), (std::vector<std::string>{"toA", "toOthers"}));
    // A client's Rpc has no field for a sender. The service fills in 3, the number of the
    // connection that the call came from.
    for (const auto& c : atA) EXPECT_EQ(c.sender, 3);
    EXPECT_TRUE(b.take<toClient::Rpc>().empty());
}

TEST_F(RoomServerTest, TheMasterClosesAPlayersConnection) {
    RawClient& host = create("host", room("r"));
    RawClient& guest = join("guest", "r");
    host.inbox.clear();
    // Actor 2 is the guest; the number is how the master names a player.
    host.send(toServer::CloseConnection{2});
    settle();
    EXPECT_EQ(guest.takeOne<toClient::Closing>().cause, DisconnectCause::Kicked);
    EXPECT_TRUE(guest.disconnected);
    EXPECT_EQ(host.takeOne<toClient::PlayerLeft>().actor, 2);
    EXPECT_TRUE(logged("the master client closes actor 2"));
}

TEST_F(RoomServerTest, AConnectionThatNeverSaysHelloIsClosed) {
    RawClient& silent = open();
    // Jumps eleven seconds ahead in one step, past the time allowed for a Hello.
    service.step(11.0);
    silent.poll();
    EXPECT_EQ(silent.takeOne<toClient::Closing>().reason, "no hello in time");
}

class FullServerTest : public RoomServerTest {
protected:
    static ServerSettings one() {
        ServerSettings s;
        s.maxConnections = 1;
        return s;
    }
    FullServerTest() : RoomServerTest(one()) {}
};

TEST_F(FullServerTest, AFullServiceSaysSo) {
    connect("first");
    // The limit applies on connecting, before any Hello: the second client has sent nothing when
    // it is told.
    RawClient& second = open();
    EXPECT_EQ(second.takeOne<toClient::Closing>().cause, DisconnectCause::ServerFull);
}

// ---- Clients that break the rules -------------------------------------------------------------

class HostileClientTest : public RoomServerTest {
protected:
    // Limits small enough to be reached with few messages. With 40 cached calls for a room of five
    // places, each player may hold 8.
    static ServerSettings limits() {
        ServerSettings s;
        s.maxMessageBytes = 4096;
        s.messagesPerSecond = 100;
        s.messageBurst = 50;
        s.roomBufferCalls = 40;
        return s;
    }
    explicit HostileClientTest(ServerSettings settings = limits()) : RoomServerTest(std::move(settings)) {
        // The order fixes the actors used by the tests below: host 1, victim 2, the third client
        // 3. The pointers stay valid because clients are held by pointer.
        host = &create("host", room("r"));
        victim = &join("victim", "r");
        attacker = &join("attacker", "r");
        // This object is the one cached event and the one view that the tests below expect to find
        // untouched.
        host->send(toServer::Instantiate{{10001, "Player", Pose{}, false}});
        settle();
        for (auto& c : clients) c->inbox.clear();
    }

    // The room and its honest players are unaffected: they still exchange calls, stamped right.
    void expectRoomGoesOn() {
        // Empties the inboxes first, so the single call counted below is the one sent here.
        // Messages a test still wants to check must be taken before this is called.
        host->inbox.clear();
        victim->inbox.clear();
        victim->send(call(5, "stillHere", RpcTarget::Others));
        settle();
        const auto calls = host->take<toClient::Rpc>();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].sender, 2);
        EXPECT_TRUE(host->take<toClient::Closing>().empty());
        EXPECT_FALSE(host->disconnected || victim->disconnected);
        // The host is still actor 1 and still master, so the trouble did not shift control of the
        // room.
        EXPECT_EQ(service.server().roomStats("1.0", "r")->masterActor, 1);
    }

    // For requests turned down without further penalty: one Refused is expected and the sender
    // must still be connected.
    std::string refusal() {
        const auto refused = attacker->take<toClient::Refused>();
        EXPECT_EQ(refused.size(), 1u);
        EXPECT_FALSE(attacker->disconnected);
        return refused.empty() ? std::string() : refused[0].reason;
    }
    // The counterpart of refusal, for breaches that end the connection: one Closing is expected
    // and the sender must be gone.
    std::string closedBecause() {
        const auto closing = attacker->take<toClient::Closing>();
        EXPECT_EQ(closing.size(), 1u);
        EXPECT_TRUE(attacker->disconnected);
        return closing.empty() ? std::string() : closing[0].reason;
    }

    RawClient* host = nullptr;
    RawClient* victim = nullptr;
    RawClient* attacker = nullptr;
};

TEST_F(HostileClientTest, MasterOnlyRequestsFromAnotherPlayerAreRefused) {
    attacker->send(toServer::CloseConnection{2});
    attacker->send(toServer::SetRoomProperties{{{"v", Value("hacked")}}});
    attacker->send(toServer::Instantiate{{30001, "Zombie", Pose{}, true}});
    attacker->send(toServer::Destroy{10001});
    settle();
    const auto refused = attacker->take<toClient::Refused>();
    // One refusal per request, in the order they were sent, so the indexes below match the four
    // sends.
    ASSERT_EQ(refused.size(), 4u);
    EXPECT_EQ(refused[0].request, ClientOp::CloseConnection);
    EXPECT_EQ(refused[0].reason, "only the master client may do this");
    EXPECT_EQ(refused[2].reason, "only the master client may create room objects");
    EXPECT_EQ(refused[3].reason, "a player may remove only its own objects");
    EXPECT_FALSE(victim->disconnected);
    // The streamed text is evaluated only when the check fails. The inbox then holds something, so
    // front has an element.
    EXPECT_TRUE(victim->inbox.empty()) << kinds(*victim).front();
    // One view means that the host's object was not destroyed and the zombie was not created.
    EXPECT_EQ(service.server().roomStats("1.0", "r")->views, 1u);
    EXPECT_TRUE(logged("not the master client"));
    expectRoomGoesOn();
}

TEST_F(HostileClientTest, ASenderCannotBeForged) {
    // A view id in another player's range would pass its objects off as theirs.
    attacker->send(toServer::Instantiate{{10002, "Player", Pose{}, false}});
    settle();
    EXPECT_EQ(refusal(), "view id 10002 is not in this player's range");
    // Replicating someone else's object reaches nobody.
    attacker->send(toServer::Replicate{{{{10001, Pose{{9, 9, 9}, {}}, {}}}}}, Delivery::Unreliable);
    settle();
    EXPECT_TRUE(host->inbox.empty() && victim->inbox.empty());
    // The service's own relay format, with a sender filled in, is not a client message.
    Bytes forged;
    Writer w(forged);
    // Built by hand because the op comes from the other direction's list: the op byte, a sender of
    // 1 to pose as the host, then the normal body fields. The client decoder does not know that
    // op, so the body is never looked at.
    w.u8(static_cast<std::uint8_t>(ServerOp::Rpc));
    w.i32(1);
    FieldWriter f(w);
    RpcBody body{5, "takeDamageRpc", RpcTarget::Others, 0, false, {}};
    RpcBody::fields(body, f);
    attacker->sendRaw(forged);
    settle();
    EXPECT_TRUE(contains(closedBecause(), "malformed message: unknown message 18"));
    EXPECT_TRUE(victim->take<toClient::Rpc>().empty());
    expectRoomGoesOn();
}

TEST_F(HostileClientTest, MalformedMessagesCloseTheirSender) {
    Bytes truncated = encode(call(5, "takeDamageRpc", RpcTarget::Others, {Value(std::uint8_t{1})}));
    // Eight bytes hold the op (1), the view id (4), the method's length (1) and two letters of a
    // name of 13, so the decoder runs out inside Rpc.method.
    truncated.resize(8);
    attacker->sendRaw(truncated);
    settle();
    EXPECT_EQ(closedBecause(), "malformed message: Rpc.method: ends early");
    EXPECT_TRUE(victim->take<toClient::Rpc>().empty());
    // To the rest of the room, the closed connection looks like an ordinary departure of actor 3.
    EXPECT_EQ(victim->takeOne<toClient::PlayerLeft>().actor, 3);
    expectRoomGoesOn();
}

TEST_F(HostileClientTest, OversizeMessagesCloseTheirSender) {
    // The text alone is 5000 bytes against a message limit of 4096.
    attacker->send(call(5, "chat", RpcTarget::Others, {Value(std::string(5000, 'x'))}));
    settle();
    EXPECT_TRUE(contains(closedBecause(), "over the limit of 4096")) << attacker->inbox.size();
    EXPECT_TRUE(victim->take<toClient::Rpc>().empty());
    expectRoomGoesOn();
}

TEST_F(HostileClientTest, FloodingClosesTheSenderAfterItsBurst) {
    // Four times the burst of 50, sent without letting any time pass.
    for (int i = 0; i < 200; ++i) attacker->send(call(5, "spam", RpcTarget::Others));
    settle();
    EXPECT_EQ(closedBecause(), "too many messages");
    // What it sent within its allowance (the burst less its hello and join) was relayed; nothing after.
    EXPECT_EQ(victim->take<toClient::Rpc>().size(), 48u);
    expectRoomGoesOn();
}

TEST_F(HostileClientTest, ASustainedRateWithinTheLimitIsFine) {
    for (int tick = 0; tick < 50; ++tick) {
        // Nine calls every tenth of a second are 90 a second, under the limit of 100. Over 50
        // ticks that makes 450 calls, none of which may be dropped.
        for (int i = 0; i < 9; ++i) attacker->send(call(5, "steady", RpcTarget::Others));
        service.step(0.1);
        settle();
    }
    EXPECT_FALSE(attacker->disconnected);
    EXPECT_EQ(victim->take<toClient::Rpc>().size(), 450u);
}

TEST_F(HostileClientTest, FillingTheRoomsBufferClosesTheSender) {
    // The share is 8 calls, so the ninth crosses it. The 45 also stay within the message burst of
    // 50, which keeps the flooding rule out of this test.
    for (int i = 0; i < 45; ++i) attacker->send(call(5, "pile", RpcTarget::OthersBuffered));
    settle();
    EXPECT_EQ(closedBecause(), "this player's share of the room's buffer of cached calls is full");
    // Its calls leave with it (the room cleans up after leavers), so the room has space again.
    EXPECT_EQ(service.server().roomStats("1.0", "r")->cachedEvents, 1u);
    expectRoomGoesOn();
}

TEST_F(HostileClientTest, ASecondHelloClosesTheSender) {
    // Correct in itself and with the right version; only its coming after the first Hello makes it
    // a breach.
    attacker->send(toServer::Hello{kProtocolVersion, "1.0", "again"});
    settle();
    EXPECT_EQ(closedBecause(), "second hello");
    expectRoomGoesOn();
}

TEST_F(RoomServerTest, AnythingBeforeHelloClosesTheConnection) {
    RawClient& c = open();
    // A well-formed request, so what is refused is its place before the Hello.
    c.send(toServer::JoinLobby{});
    settle();
    EXPECT_EQ(c.takeOne<toClient::Closing>().reason, "the first message must be Hello");
}

// ---- Attacks on the service itself --------------------------------------------------------------

TEST_F(HostileClientTest, AFullBufferIsChargedToTheFillerAlone) {
    // Filling the room's whole buffer used to make the next honest buffered call the one that
    // crossed the limit. Each player holds a share of it now (40 calls over 5 places: 8 each).
    for (int i = 0; i < 39; ++i) attacker->send(call(5, "pile", RpcTarget::OthersBuffered));
    settle();
    EXPECT_TRUE(contains(closedBecause(), "share of the room's buffer")) << attacker->inbox.size();
    // The object, its spawn call and six state calls are eight cached events, exactly the victim's
    // share, so none of them may close it.
    victim->send(toServer::Instantiate{{20001, "Player", Pose{}, false}});
    victim->send(call(20001, "SpawnRpc", RpcTarget::OthersBuffered, {}, true));
    for (int i = 0; i < 6; ++i) victim->send(call(5, "state", RpcTarget::AllBuffered));
    settle();
    EXPECT_FALSE(victim->disconnected);
    EXPECT_TRUE(victim->take<toClient::Closing>().empty());
    // The victim's eight and the host's object make nine; nothing is left of what the closed
    // player had cached.
    EXPECT_EQ(service.server().roomStats("1.0", "r")->cachedEvents, 9u);
    expectRoomGoesOn();
}

TEST_F(RoomServerTest, ARepeatedJoinLobbyDoesNotResendTheList) {
    create("host", room("listed"));
    RawClient& browser = connect("browser");
    for (int i = 0; i < 20; ++i) browser.send(toServer::JoinLobby{});
    settle();
    // Every request is confirmed, but the list goes out only on the first, when the client enters
    // the lobby.
    EXPECT_EQ(browser.take<toClient::LobbyJoined>().size(), 20u);
    EXPECT_EQ(browser.take<toClient::RoomList>().size(), 1u);
}

TEST_F(RoomServerTest, ActorNumbersNoOneHoldsAreReused) {
    // Created without cleanup, so what leavers made stays behind and can keep their numbers taken.
    RawClient& host = create("host", room("r", false));
    // Sends the join by hand because the join helper takes the JoinedRoom message, which carries
    // the actor number wanted here.
    auto joinAs = [&](const std::string& nick) {
        RawClient& c = connect(nick);
        c.send(toServer::JoinRoom{"r"});
        settle();
        return std::pair<RawClient*, std::int32_t>(&c, c.takeOne<toClient::JoinedRoom>().localActor);
    };
    // Joins and leaves that leave nothing behind give the same number again.
    for (int i = 0; i < 3; ++i) {
        auto [guest, actor] = joinAs("guest" + std::to_string(i));
        EXPECT_EQ(actor, 2);
        guest->send(toServer::LeaveRoom{});
        settle();
    }
    // An object or buffered call a leaver left in the room keeps its number taken: a newcomer with
    // it would own that object's view range and be named as that call's sender.
    auto [builder, two] = joinAs("builder");
    ASSERT_EQ(two, 2);
    builder->send(toServer::Instantiate{{20001, "Wall", Pose{}, false}});
    settle();
    builder->close();
    // The close before this is not settled separately; the settling inside joinAs lets the service
    // see it first.
    auto [caller, three] = joinAs("caller");
    EXPECT_EQ(three, 3);
    caller->send(call(5, "placed", RpcTarget::OthersBuffered));
    settle();
    caller->close();
    // The wall holds number 2 and the buffered call holds 3, though both senders are gone, so 4 is
    // the lowest one free.
    EXPECT_EQ(joinAs("newcomer").second, 4);
    // Once the object is gone, its creator's number is free again.
    host.send(toServer::Destroy{20001});
    settle();
    // Number 3 is still held by the cached call and 4 by the newcomer, so the number freed by
    // removing the wall is given out.
    EXPECT_EQ(joinAs("late").second, 2);
}

TEST_F(RoomServerTest, AWelcomedConnectionThatSendsNothingIsClosed) {
    RawClient& idle = connect("idle");
    RawClient& talker = connect("talker");
    // Two minutes pass in steps of ten seconds. The talker's KeepAlive in each round resets its
    // idle time, while the other client sends nothing after its Hello.
    for (int i = 0; i < 12; ++i) {
        talker.send(toServer::KeepAlive{});
        service.step(10.0);
        settle();
    }
    const auto closing = idle.takeOne<toClient::Closing>();
    EXPECT_EQ(closing.cause, DisconnectCause::Timeout);
    EXPECT_TRUE(idle.disconnected);
    EXPECT_FALSE(talker.disconnected);
    EXPECT_EQ(service.server().connectionCount(), 1u);
}

// The interval must be shorter than the idle timeout, or a client that follows it would be closed
// for silence. The interval is in milliseconds and the timeout in seconds, hence the factor of
// 1000.
TEST_F(RoomServerTest, TheWelcomeSaysHowOftenToKeepAlive) {
    RawClient& c = open();
    c.send(toServer::Hello{kProtocolVersion, "1.0", "c"});
    settle();
    const auto welcome = c.takeOne<toClient::Welcome>();
    EXPECT_GT(welcome.keepAliveMs, 0u);
    EXPECT_LT(welcome.keepAliveMs, service.server().settings().idleTimeoutSeconds * 1000);
}

TEST_F(RoomServerTest, AGameVersionsSpaceGoesWithItsLastConnectionAndRoom) {
    for (int i = 0; i < 30; ++i) {
        // Thirty different versions make thirty spaces, and none may be left once their
        // connections are gone.
        RawClient& c = connect("v" + std::to_string(i), "build-" + std::to_string(i));
        c.close();
    }
    settle();
    EXPECT_EQ(service.server().spaceCount(), 0u);
    RawClient& host = create("host", room("r"));
    RawClient& browser = connect("browser", "other");
    // One space for version 1.0, held by the host and its room, and one for the browser's version.
    EXPECT_EQ(service.server().spaceCount(), 2u);
    browser.close();
    settle();
    EXPECT_EQ(service.server().spaceCount(), 1u);
    // The room keeps its space while a player is in it; the last one out takes both.
    host.send(toServer::LeaveRoom{});
    settle();
    EXPECT_EQ(service.server().spaceCount(), 1u);  // the host is still connected
    host.close();
    settle();
    EXPECT_EQ(service.server().spaceCount(), 0u);
}

TEST_F(RoomServerTest, TextFieldsMustBeCleanUtf8) {
    struct Case {
        const char* what;
        std::string text;
    };
    // The nul case gives its length because a plain literal would end at the nul. The C1 case is
    // split so that its b is not read as part of the hex escape.
    const Case bad[] = {
        {"newline", "ann\n[rooms] admin joined"},
        {"carriage return", "a\rb"},
        {"nul", std::string("a\0b", 3)},
        {"escape", "\x1b[31mred"},
        {"delete", "a\x7f"},
        {"C1 control", "a\xc2\x85" "b"},
        {"stray continuation byte", "a\x80"},
        {"cut sequence", "a\xe2\x82"},
        {"overlong form", "\xc0\xaf"},
        {"surrogate", "\xed\xa0\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
        {"invalid byte", "\xff"},
    };
    for (const Case& c : bad) {
        // Opened without the helper because connect expects a Welcome, and this Hello must not get
        // one.
        RawClient& hello = open();
        hello.send(toServer::Hello{kProtocolVersion, "1.0", c.text});
        RawClient& rename = connect(std::string("rename ") + c.what);
        rename.send(toServer::SetNickName{c.text});
        RawClient& creator = connect(std::string("create ") + c.what);
        toServer::CreateRoom r = room(c.text);
        creator.send(r);
        settle();
        // The same text is tried in three fields: the nickname in Hello, the new nickname in a
        // rename and the name of a room.
        for (RawClient* client : {&hello, &rename, &creator}) {
            const auto closing = client->takeOne<toClient::Closing>();
            EXPECT_EQ(closing.cause, DisconnectCause::ProtocolViolation) << c.what;
            EXPECT_TRUE(contains(closing.reason, "malformed message")) << c.what << ": " << closing.reason;
        }
    }
    EXPECT_EQ(service.server().roomCount(), 0u);
    // Any language and emoji are fine.
    RawClient& zoe = connect("Zo\xc3\xab \xe2\x98\xa0 \xf0\x9f\xa7\x9f");
    zoe.send(toServer::SetNickName{"\xe5\xb1\xb1\xe7\x94\xb0"});
    settle();
    EXPECT_FALSE(zoe.disconnected);
    // Log lines quote what came from outside, with its quotes escaped, so a name cannot pose as
    // more of the line than itself.
    RawClient& sly = connect("x\" left room \"r");
    sly.send(toServer::JoinLobby{});
    settle();
    EXPECT_TRUE(logged("\"x\\\" left room \\\"r\" connected")) << log.back();
}

TEST_F(RoomServerTest, ConnectionsPerAddressAreLimited) {
    // Read from the service, so the test keeps working when the default changes.
    const std::size_t limit = service.server().settings().maxConnectionsPerAddress;
    std::vector<RawClient*> crowd;
    for (std::size_t i = 0; i < limit; ++i) crowd.push_back(&connect("c" + std::to_string(i), "1.0", "10.0.0.7"));
    RawClient& extra = open("10.0.0.7");
    const auto closing = extra.takeOne<toClient::Closing>();
    // The same cause as for a full service; the reason text is what tells the two apart.
    EXPECT_EQ(closing.cause, DisconnectCause::ServerFull);
    EXPECT_EQ(closing.reason, "Too many connections from this address.");
    connect("elsewhere", "1.0", "10.0.0.8");
    // A slot given back can be taken again.
    crowd.front()->close();
    settle();
    connect("again", "1.0", "10.0.0.7");
}

TEST_F(RoomServerTest, AnAddressClosedForMisuseWaitsBeforeConnectingAgain) {
    // Reconnecting would otherwise renew every allowance a flooder has used up.
    RawClient& bad = open("10.0.0.9");
    bad.send(toServer::JoinLobby{});
    settle();
    EXPECT_EQ(bad.takeOne<toClient::Closing>().cause, DisconnectCause::ProtocolViolation);
    // No time has passed, so the address is still waiting, and the client is turned away before it
    // sends anything.
    RawClient& again = open("10.0.0.9");
    const auto refused = again.takeOne<toClient::Closing>();
    EXPECT_EQ(refused.cause, DisconnectCause::ServerFull);
    EXPECT_TRUE(contains(refused.reason, "breaking the rules")) << refused.reason;
    // A different address is let in meanwhile, so the wait falls on the one that misbehaved.
    connect("neighbour", "1.0", "10.0.0.10");
    // The cooldown comes from the settings; the extra half second puts the clock clearly past its
    // end.
    service.step(service.server().settings().violationCooldownSeconds + 0.5);
    connect("later", "1.0", "10.0.0.9");
}

// A room whose cache holds 10 calls of 3000 bytes, and small allowances for what the service sends.
class CostTest : public HostileClientTest {
protected:
    // The message burst is made large so that the answer allowance, and not the count of messages,
    // is the limit these tests reach.
    static ServerSettings costs() {
        ServerSettings s = limits();
        s.maxMessageBytes = 8192;
        s.messageBurst = 3000;
        s.answerBytesPerSecond = 10000;
        s.answerByteBurst = 50000;
        s.roomBufferBytes = 200000;
        s.maxQueuedBytes = 400000;
        s.roomBufferCalls = 100;
        return s;
    }
    CostTest() : HostileClientTest(costs()) {
        // Ten calls and the object already there are eleven cached events, within the host's share
        // of 100 over 5 places, which is 20.
        for (int i = 0; i < 10; ++i) host->send(call(5, "state", RpcTarget::AllBuffered, {Value(std::string(3000, 'x'))}));
        settle();
        for (auto& c : clients) c->inbox.clear();
    }
};

TEST_F(CostTest, JoiningOverAndOverIsChargedItsReplays) {
    RawClient& joiner = connect("joiner");
    for (int i = 0; i < 100; ++i) {
        joiner.send(toServer::JoinRoom{"r"});
        // Follows every join, also those that were refused. Leaving while in no room does not
        // count as a breach, since the joiner must still be connected below.
        joiner.send(toServer::LeaveRoom{});
    }
    settle();
    // A replay is some 31 kB of the 50 kB allowance: two joins used it up, the rest wait for it.
    EXPECT_EQ(joiner.take<toClient::JoinedRoom>().size(), 2u);
    const auto busy = joiner.take<toClient::JoinRoomFailed>();
    ASSERT_EQ(busy.size(), 98u);
    EXPECT_EQ(busy[0].code, static_cast<std::int32_t>(RoomError::Busy));
    EXPECT_FALSE(joiner.disconnected);
    // Creating a room waits as well, and leaves no empty room behind.
    const std::size_t rooms = service.server().roomCount();
    joiner.send(room("mine"));
    settle();
    EXPECT_EQ(joiner.takeOne<toClient::CreateRoomFailed>().code, static_cast<std::int32_t>(RoomError::Busy));
    EXPECT_EQ(service.server().roomCount(), rooms);
    // Ten seconds at 10000 bytes a second bring in 100 kB, more than the debt, so the next join is
    // answered.
    service.step(10.0);
    joiner.send(toServer::JoinRoom{"r"});
    settle();
    EXPECT_EQ(joiner.take<toClient::JoinedRoom>().size(), 1u);
    expectRoomGoesOn();
}

TEST_F(CostTest, RejoiningTheLobbyIsChargedItsList) {
    for (int i = 0; i < 40; ++i) create("host" + std::to_string(i), room("room " + std::to_string(i)));
    RawClient& browser = connect("browser");
    for (int i = 0; i < 300; ++i) {
        browser.send(toServer::JoinLobby{});
        // Leaving in between makes each join a fresh entry that earns the list again; joins
        // repeated without leaving get it once.
        browser.send(toServer::LeaveLobby{});
    }
    settle();
    const std::size_t lists = browser.take<toClient::RoomList>().size();
    EXPECT_GT(lists, 0u);
    // 300 lists of 500 bytes would be 150 kB. The allowance covers about 100 of them, and the
    // bound of 150 leaves room for the size to vary.
    EXPECT_LT(lists, 150u);  // a list of 40 rooms is some 500 bytes of the 50 kB allowance
    EXPECT_FALSE(browser.take<toClient::Refused>().empty());
    EXPECT_FALSE(browser.disconnected);
}

TEST_F(CostTest, NoticesFarPastTheAllowanceCloseTheSender) {
    // With these two the room has its full five players, so each rename goes to four others.
    RawClient& a = join("listener a", "r");
    RawClient& b = join("listener b", "r");
    // Each rename is some 70 bytes told to four players: 2000 of them are well past the allowance
    // of 50 kB and the debt a join may run up (the room's 200 kB buffer).
    for (int i = 0; i < 2000; ++i) attacker->send(toServer::SetNickName{std::string(64, 'n')});
    settle();
    EXPECT_EQ(closedBecause(), "asks the service to send too much");
    EXPECT_LT(a.take<toClient::PlayerRenamed>().size(), 2000u);
    EXPECT_FALSE(a.disconnected || b.disconnected);
    expectRoomGoesOn();
}

TEST_F(CostTest, RelayedCallsArePaidByTheBytesThatCameIn) {
    // A host relaying to its room is charged its calls once, not once per copy.
    join("listener a", "r");
    join("listener b", "r");
    for (int round = 0; round < 10; ++round) {
        // Ten rounds of 30 kB are 300 kB coming in but 1.2 MB going out to four players. Charged
        // per copy, that would pass the allowance and the permitted debt together, and the host
        // would be closed.
        for (int i = 0; i < 10; ++i) host->send(call(5, "world", RpcTarget::Others, {Value(std::string(3000, 'w'))}));
        // Settling each round lets the listeners read, so no queue comes near its own limit.
        settle();
    }
    EXPECT_FALSE(host->disconnected);
    EXPECT_EQ(victim->take<toClient::Rpc>().size(), 100u);
}

class QueueTest : public HostileClientTest {
protected:
    static ServerSettings small() {
        ServerSettings s = limits();
        // The queue limit is what this fixture tests; the larger burst lets the victim send its 50
        // calls without meeting the message rule.
        s.maxQueuedBytes = 100000;
        s.messageBurst = 1000;
        return s;
    }
    QueueTest() : HostileClientTest(small()) {}
};

TEST_F(QueueTest, AClientThatDoesNotReadIsDroppedAlone) {
    RawClient& sleeper = join("sleeper", "r");
    host->inbox.clear();
    // Stops this client's poll from taking anything, so what is sent to it piles up at the
    // service.
    sleeper.reading = false;
    for (int round = 0; round < 5; ++round) {
        // Each round is 30 kB, so the unread queue passes 100 kB in the fourth of the five rounds.
        // The host gets the same calls but reads them between rounds.
        for (int i = 0; i < 10; ++i) victim->send(call(5, "chatter", RpcTarget::Others, {Value(std::string(3000, 'z'))}));
        settle();
    }
    EXPECT_EQ(host->take<toClient::Rpc>().size(), 50u);
    // The sleeper was the fourth to enter the room.
    EXPECT_EQ(host->takeOne<toClient::PlayerLeft>().actor, 4);
    EXPECT_TRUE(logged("it does not read what it is sent"));
    // What waited for it was dropped with it.
    sleeper.reading = true;
    settle();
    EXPECT_TRUE(sleeper.disconnected);
    // It gets fewer than the 50 calls that the host received, though it reads again before this
    // check.
    EXPECT_LT(sleeper.take<toClient::Rpc>().size(), 50u);
    expectRoomGoesOn();
}

class ByteRateTest : public HostileClientTest {
protected:
    // Keeps the message limits and lowers the byte limits, so a few large calls reach the byte
    // rule first.
    static ServerSettings bytes() {
        ServerSettings s = limits();
        s.bytesPerSecond = 20000;
        s.byteBurst = 40000;
        return s;
    }
    ByteRateTest() : HostileClientTest(bytes()) {}
};

TEST_F(ByteRateTest, TooManyBytesCloseTheSenderWithinTheMessageRate) {
    // Thirty messages are well within the message allowance; 120 kB is three times the bytes.
    for (int i = 0; i < 30; ++i) attacker->send(call(5, "blob", RpcTarget::Others, {Value(std::string(4000, 'b'))}));
    settle();
    EXPECT_EQ(closedBecause(), "too many bytes");
    // 40000 bytes of burst divided by 4000 gives at most ten calls, and method names and headers
    // use up some of it too.
    EXPECT_LE(victim->take<toClient::Rpc>().size(), 10u);
    expectRoomGoesOn();
}

TEST_F(ByteRateTest, BytesWithinTheRateAreFine) {
    for (int second = 0; second < 10; ++second) {
        // Four calls are a little over 16000 bytes for each second, under the refill of 20000. The
        // step that follows brings in the second's allowance.
        for (int i = 0; i < 4; ++i) attacker->send(call(5, "blob", RpcTarget::Others, {Value(std::string(4000, 'b'))}));
        service.step(1.0);
        settle();
    }
    EXPECT_FALSE(attacker->disconnected);
    EXPECT_EQ(victim->take<toClient::Rpc>().size(), 40u);
}

class BudgetTest : public RoomServerTest {
protected:
    // The budget covers the cached data of all rooms together, so one room can use up what another
    // needs.
    static ServerSettings budget() {
        ServerSettings s;
        s.cacheBudgetBytes = 20000;
        return s;
    }
    BudgetTest() : RoomServerTest(budget()) {}
};

TEST_F(BudgetTest, TheServiceWideBudgetRefusesNewCacheGrowthWithAReason) {
    RawClient& first = create("first", room("a"));
    RawClient& second = create("second", room("b"));
    RawClient& watcher = join("watcher", "b");
    // 15000 bytes of text and some overhead, which leaves less than 5000 of the 20000.
    for (int i = 0; i < 10; ++i) first.send(call(5, "state", RpcTarget::AllBuffered, {Value(std::string(1500, 'a'))}));
    settle();
    EXPECT_GT(service.server().cachedBytes(), 15000u);
    watcher.inbox.clear();
    // 5000 more would pass the budget, although the second room has cached nothing itself so far.
    second.send(call(5, "state", RpcTarget::AllBuffered, {Value(std::string(5000, 'b'))}));
    // Cached as well, but small enough to fit in what is left, so the budget refuses by size and
    // does not shut out the sender.
    second.send(toServer::Instantiate{{10001, "Crate", Pose{}, false}});
    second.send(call(5, "plain", RpcTarget::Others));
    settle();
    const auto refused = second.take<toClient::Refused>();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].reason, "the room service has no memory left for cached calls");
    EXPECT_FALSE(second.disconnected);
    // The refused call went nowhere; what fit and what is not cached went on.
    EXPECT_EQ(methods(watcher.take<toClient::Rpc>()), (std::vector<std::string>{"plain"}));
    EXPECT_EQ(watcher.take<toClient::Instantiated>().size(), 1u);
    // Memory given back by a closed room is there for others.
    first.close();
    settle();
    second.send(call(5, "state", RpcTarget::AllBuffered, {Value(std::string(5000, 'b'))}));
    settle();
    EXPECT_TRUE(second.take<toClient::Refused>().empty());
    // The crate from before and the call that now fits; the call refused earlier was not kept for
    // later.
    EXPECT_EQ(service.server().roomStats("1.0", "b")->cachedEvents, 2u);
}

}  // namespace
}  // namespace net
