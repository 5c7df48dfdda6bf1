// The client package with several devices and the real server core in one process: connection,
// lobby, rooms, calls, objects, master client, kicking, replication and offline mode.
#include "net/client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/transform.h"
#include "net_fixture.h"

namespace net {
namespace {

using engine::ObjectArray;
using engine::Value;
using testing_net::NetTest;
using testing_net::Peer;
using Lines = std::vector<std::string>;

// Runs several clients against one server in the same process and compares what each of them saw,
// as lines of text. A Peer keeps callbacks as events, handler calls as a journal, and logged
// errors. Requests are made inside run, and pump steps frames so that messages travel and
// callbacks fire. The take calls also empty what they return, so every comparison covers only what
// happened since the last one. Checks placed before a pump therefore show what takes effect at
// once, and those after it what came over the connection.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool anyContains(const Lines& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return contains(l, part); });
}

// Puts the actor number before each name, so one comparison covers who is in the room, their
// numbers and their order.
std::vector<std::string> nicks(const Room& room) {
    std::vector<std::string> out;
    for (const Player& p : room.players()) out.push_back(std::to_string(p.actorNumber) + " " + p.nickName);
    return out;
}

TEST_F(NetTest, AConnectionInProgressCountsAsConnected) {
    Peer& p = peer("p");
    EXPECT_FALSE(p.client().isConnected());
    EXPECT_TRUE(p.run([](Client& c) { return c.connectUsingSettings(); }));
    EXPECT_TRUE(p.client().isConnected());
    EXPECT_EQ(p.client().state(), ClientState::Connecting);
    // A second request is refused while the first is still running. The single "connected" event
    // below shows that it started nothing.
    EXPECT_FALSE(p.run([](Client& c) { return c.connectUsingSettings(); }));
    pump();
    EXPECT_EQ(p.takeEvents(), Lines{"connected"});
    EXPECT_TRUE(p.client().isConnectedAndReady());
    EXPECT_EQ(p.client().cloudRegion(), "local");
    EXPECT_EQ(service.server().connectionCount(), 1u);
}

TEST_F(NetTest, AnUnknownRegionFailsToConnect) {
    Peer& p = peer("p");
    p.run([](Client& c) {
        c.setFixedRegion("mars");
        // The call returns false at once, but the failure is also reported through the usual
        // disconnected event, so a caller that only listens for events still learns of it.
        EXPECT_FALSE(c.connectUsingSettings());
    });
    pump();
    EXPECT_EQ(p.takeEvents(), Lines{"disconnected: could not connect"});
    EXPECT_TRUE(anyContains(p.errors, "unknown region \"mars\""));
}

class PinnedNetTest : public NetTest {
protected:
    // Static because the result is passed to the base constructor, which runs before any member of
    // this class exists.
    static ServerSettings pinned() {
        ServerSettings s;
        s.gameVersion = "1.0";
        return s;
    }
    PinnedNetTest() : NetTest(pinned()) {}
};

TEST_F(PinnedNetTest, AnotherGameVersionIsRefusedWithAReason) {
    Peer& old = peer("old");
    old.run([](Client& c) {
        c.setGameVersion("0.9");
        c.connectUsingSettings();
    });
    pump();
    EXPECT_EQ(old.takeEvents(), Lines{"disconnected: version mismatch"});
    EXPECT_EQ(old.client().disconnectCause(), DisconnectCause::VersionMismatch);
    EXPECT_TRUE(contains(old.client().disconnectReason(), "game version 1.0")) << old.client().disconnectReason();
    EXPECT_FALSE(old.client().isConnected());
    // The server goes on accepting peers after the refusal: one that does not override its version
    // still connects.
    connected("current");
}

class IdleNetTest : public NetTest {
protected:
    static ServerSettings quick() {
        ServerSettings s;
        // Short on purpose, so that the test below spans several timeouts without stepping many
        // frames.
        s.idleTimeoutSeconds = 2;
        return s;
    }
    IdleNetTest() : NetTest(quick()) {}
};

TEST_F(IdleNetTest, AnIdleClientKeepsItsConnectionAlive) {
    // Sitting in the menu and in an empty room, this client has nothing to say for ten seconds.
    Peer& menu = connected("menu");
    Peer& alone = inRoom("alone");
    // 600 frames are ten seconds at 60 per second, five times the idle timeout. A client that sent
    // nothing by itself would be dropped long before the end.
    pump(600);
    for (Peer* p : {&menu, &alone}) {
        EXPECT_TRUE(p->client().isConnected()) << p->client().disconnectReason();
        EXPECT_TRUE(p->takeEvents().empty());
    }
    EXPECT_EQ(service.server().connectionCount(), 2u);
}

TEST_F(NetTest, ATypedNickNameIsCleanedBeforeItIsSent) {
    Peer& p = connected("p");
    // Holds a two-byte letter that must survive, followed by a newline, an escape character and a
    // byte that is not UTF-8, which must all go. The printable "[2J" after the escape stays, since
    // cleaning removes single characters and not whole terminal sequences.
    p.run([](Client& c) { c.setNickName("Zo\xc3\xab\n\x1b[2J\xff"); });
    // Checked before the pump: the name is already clean when it is set, not only when it is sent.
    EXPECT_EQ(p.client().nickName(), "Zo\xc3\xab[2J");
    pump();
    EXPECT_TRUE(p.client().isConnected());
}

TEST_F(NetTest, RoomsAreCreatedListedJoinedAndLeft) {
    Peer& browser = connected("browser");
    browser.run([](Client& c) { return c.joinLobby(); });
    pump();
    EXPECT_EQ(browser.takeEvents(), Lines{"joinedLobby"});
    EXPECT_TRUE(browser.client().inLobby());

    RoomOptions options;
    options.maxPlayers = 5;
    options.customRoomProperties = {{"v", Value("1.0")}, {"t", Value(std::int32_t{13})}};
    // Names the properties that the lobby list carries; the browser reads "t" from there without
    // entering the room.
    options.customRoomPropertiesForLobby = {"v", "t"};
    Peer& host = inRoom("host", "my new server 0042", options);
    EXPECT_EQ(browser.takeEvents(), Lines{"roomList"});
    ASSERT_EQ(browser.rooms.size(), 1u);
    EXPECT_EQ(browser.rooms[0].name, "my new server 0042");
    EXPECT_EQ(browser.rooms[0].playerCount, 1);
    EXPECT_EQ(browser.rooms[0].maxPlayers, 5);
    EXPECT_EQ(*browser.rooms[0].customProperties.at("t").getIf<std::int32_t>(), 13);

    Peer& guest = inRoom("guest", "my new server 0042");
    const Room* room = guest.client().currentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->name(), "my new server 0042");
    EXPECT_EQ(room->maxPlayers(), 5);
    EXPECT_EQ(room->playerCount(), 2u);
    // The types have to survive the trip as well as the values: text stays text, and the integer
    // is still a 32-bit one.
    EXPECT_TRUE(room->property("v")->is<std::string>());
    EXPECT_TRUE(room->property("t")->is<std::int32_t>());
    // Actor numbers start at 1 and follow the order of joining, and both members see the same
    // list.
    EXPECT_EQ(nicks(*room), (Lines{"1 host", "2 guest"}));
    EXPECT_EQ(nicks(*host.client().currentRoom()), (Lines{"1 host", "2 guest"}));
    EXPECT_TRUE(host.client().isMasterClient());
    EXPECT_FALSE(guest.client().isMasterClient());
    EXPECT_EQ(guest.client().masterClient()->nickName, "host");
    EXPECT_EQ(host.takeEvents(), Lines{"entered guest"});
    // The guest's arrival changes the player count, so the browser gets a new list even though no
    // room was added.
    EXPECT_EQ(browser.takeEvents(), Lines{"roomList"});
    EXPECT_EQ(browser.rooms[0].playerCount, 2);

    EXPECT_TRUE(guest.run([](Client& c) { return c.leaveRoom(); }));
    pump();
    // Back on the service's main floor afterwards, as the menu that follows expects.
    EXPECT_EQ(guest.takeEvents(), (Lines{"leftRoom", "connected"}));
    EXPECT_FALSE(guest.client().inRoom());
    EXPECT_EQ(host.takeEvents(), Lines{"left guest"});
}

TEST_F(NetTest, RoomRequestsFailWithTheServicesCodeAndMessage) {
    inRoom("host", "taken");
    Peer& p = connected("p");
    p.run([](Client& c) { c.createRoom("taken"); });
    // Each request gets its own pump, so the first is answered before the second is made and the
    // events come in a known order.
    pump();
    p.run([](Client& c) { c.joinRoom("nowhere"); });
    pump();
    EXPECT_EQ(p.takeEvents(), (Lines{"createFailed 3: A room with that name already exists.",
                                     "joinFailed 4: No room with that name exists."}));
    // A request that cannot even be sent fails the same way, on the next frame.
    Peer& fresh = peer("fresh");
    EXPECT_FALSE(fresh.run([](Client& c) { return c.createRoom("r"); }));
    // Nothing is reported inside the call itself; the failure event comes with the next frame, as
    // it would for an answer from the service.
    EXPECT_TRUE(fresh.takeEvents().empty());
    pump(1);
    EXPECT_EQ(fresh.takeEvents(), Lines{"createFailed 1: not connected to the room service"});
    RoomOptions bad;
    // A float is not an allowed property type. The client refuses it before sending, with code 2
    // and the name of the property, and the peer stays connected.
    bad.customRoomProperties = {{"f", Value(1.5f)}};
    EXPECT_FALSE(p.run([&](Client& c) { return c.createRoom("r", bad); }));
    pump(1);
    EXPECT_EQ(p.takeEvents(), Lines{"createFailed 2: property \"f\" is float, not text or int"});
}

class InRoomTest : public NetTest {
protected:
    // Drains the events of joining, so every test starts with empty lists and compares only its
    // own.
    InRoomTest() : host(inRoom("host")), guest(inRoom("guest")) {
        host.takeEvents();
        guest.takeEvents();
    }
    NetworkView& viewOn(Peer& p, std::int32_t id) {
        NetworkView* v = p.view(id);
        EXPECT_NE(v, nullptr);
        return *v;
    }
    // The order of these two members decides the roles: host is initialized first, so it creates
    // the room as actor 1 and master, and guest joins as actor 2.
    Peer& host;
    Peer& guest;
};

TEST_F(InRoomTest, ACallToAllRunsOnTheSenderBeforeRpcReturns) {
    host.run([&](Client&) { viewOn(host, 5).rpc("note", RpcTarget::All, {Value("now")}); });
    // Read before any pump, so both handlers must have run inside rpc itself.
    EXPECT_EQ(host.takeJournal(), (Lines{"Manager.note(now)", "Manager#2.note(now)"}));
    EXPECT_TRUE(guest.journal.empty());
    pump();
    // Every component of the view's object that has the handler; not the child's.
    EXPECT_EQ(guest.takeJournal(), (Lines{"Manager.note(now)", "Manager#2.note(now)"}));
    // The service does not send the call back to its sender, or the note would appear twice on the
    // host.
    EXPECT_TRUE(host.journal.empty());
}

TEST_F(InRoomTest, TargetsReachWhoTheyName) {
    Peer& third = inRoom("third");
    auto send = [&](Peer& from, RpcTarget target, const std::string& text) {
        from.run([&](Client&) { viewOn(from, 6).rpc("note", target, {Value(text)}); });
    };
    send(guest, RpcTarget::Others, "others");
    send(guest, RpcTarget::MasterClient, "master");
    send(host, RpcTarget::MasterClient, "self-master");
    // The overload that takes a player reaches that one actor only; the third peer to join has
    // number 3.
    guest.run([&](Client& c) { viewOn(guest, 6).rpc("note", *c.currentRoom()->player(3), {Value("to third")}); });
    pump();
    // "self-master" comes first although it was sent last: the host is the master, so its own call
    // runs at once, while the guest's two wait for the pump.
    EXPECT_EQ(host.takeJournal(), (Lines{"Other.note(self-master)", "Other.note(others)", "Other.note(master)"}));
    EXPECT_TRUE(guest.takeJournal().empty());
    EXPECT_EQ(third.takeJournal(), (Lines{"Other.note(others)", "Other.note(to third)"}));
}

TEST_F(InRoomTest, HandlersAreChosenByTheirParameterLists) {
    host.run([&](Client&) {
        NetworkView& v = viewOn(host, 6);
        // The same number is sent as a byte and as an int. Each must reach the handler declared
        // for its exact type, with no conversion between them.
        v.rpc("hit", RpcTarget::Others, {Value(std::uint8_t{20})});
        v.rpc("hit", RpcTarget::Others, {Value(std::int32_t{20})});
        v.rpc("hit", RpcTarget::Others, {Value("twenty")});  // no handler takes text
        v.rpc("missing", RpcTarget::Others);
        v.rpc("anything", RpcTarget::Others, {Value(engine::StringArray{"hair", ""})});
    });
    pump();
    // The two calls without a match are logged and skipped, and the call after them still arrives.
    EXPECT_EQ(guest.takeJournal(), (Lines{"Other.hit(byte 20)", "Other.hit(int 20)", "Other.anything(s[\"hair\", \"\"])"}));
    EXPECT_TRUE(anyContains(guest.errors, "RPC \"hit\" on \"Other\" (view 6): no handler takes (text); there is "
                                          "hit(byte), hit(int)"));
    EXPECT_TRUE(anyContains(guest.errors, "RPC \"missing\" on \"Other\" (view 6): no handler takes ()"));
}

TEST_F(InRoomTest, AnObjectArrayParameterReceivesTheWholeArgumentList) {
    ObjectArray record;
    // Builds 14 arguments, "bob" followed by 1 to 13, which reach the handler as a single array
    // and not as 14 parameters.
    for (int i = 0; i < 14; ++i) record.push_back(i == 0 ? Value("bob") : Value(std::int32_t{i}));
    host.run([&](Client&) {
        NetworkView& v = viewOn(host, 6);
        v.rpc("record", RpcTarget::Others, record);
        // An argument list that consists of one array is handed over as that array, not as an
        // array inside another; with no arguments the handler gets an empty one.
        v.rpc("record", RpcTarget::Others, {Value(ObjectArray{Value("one array")})});
        v.rpc("record", RpcTarget::Others);
    });
    pump();
    const Lines got = guest.takeJournal();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "Other.record" + Value(record).toString());
    EXPECT_EQ(got[1], "Other.record[\"one array\"]");
    EXPECT_EQ(got[2], "Other.record[]");
}

TEST_F(InRoomTest, CallsReachInactiveObjectsAndTellTheSender) {
    // Only the guest's copy is switched off, so the host's journal shows the normal case and the
    // guest's the inactive one.
    guest.run([&](Client&) { viewOn(guest, 6).gameObject().setActive(false); });
    host.run([&](Client&) { viewOn(host, 6).rpc("noteFrom", RpcTarget::All, {Value("spawn")}); });
    pump();
    // The part after the arrow is the sender's name and actor number. It is the same on both
    // devices, also where the sender calls itself.
    EXPECT_EQ(host.takeJournal(), Lines{"Other.note(spawn)<-host#1"});
    EXPECT_EQ(guest.takeJournal(), Lines{"Other.note(spawn)<-host#1"});
}

TEST_F(InRoomTest, BufferedCallsReachALateJoinerInOrderOnceItsSceneIsReady) {
    host.run([&](Client&) {
        NetworkView& v = viewOn(host, 6);
        v.rpc("note", RpcTarget::AllBuffered, {Value("a")});
        // Not buffered, so it reaches only those present now and must be missing from the late
        // joiner's journal.
        v.rpc("note", RpcTarget::Others, {Value("effect")});
        v.rpc("note", RpcTarget::OthersBuffered, {Value("b")});
        v.rpcReplacingBuffered("hit", RpcTarget::OthersBuffered, {Value(std::int32_t{1})});
        // Takes the place of the buffered call just above, so a late joiner receives "hit" once,
        // with 2.
        v.rpcReplacingBuffered("hit", RpcTarget::OthersBuffered, {Value(std::int32_t{2})});
    });
    guest.run([&](Client&) { viewOn(guest, 6).rpc("note", RpcTarget::OthersBuffered, {Value("c")}); });
    pump();

    Peer& late = connected("late");
    late.run([](Client& c) {
        // With scene syncing on, the client joins before the room's scene is loaded, which is the
        // state in which buffered calls have to wait.
        c.automaticallySyncScene = true;
        c.joinRoom("room");
    });
    pump();
    EXPECT_EQ(late.takeEvents(), Lines{"joinedRoom"});
    EXPECT_TRUE(late.journal.empty());  // held: the scene's views do not exist yet
    EXPECT_TRUE(late.errors.empty());
    late.run([](Client&) { engine::Device::current().scenes().loadSceneAsync("Arena"); });
    pump(1);
    // One frame is not enough for the scene to be ready. Calls delivered now would find no views,
    // so they stay held without an error.
    EXPECT_TRUE(late.journal.empty());
    pump();
    EXPECT_EQ(late.takeJournal(), (Lines{"Other.note(a)", "Other.note(b)", "Other.hit(int 2)", "Other.note(c)"}));

    // A leaver's buffered calls leave with it.
    guest.run([](Client& c) { c.leaveRoom(); });
    pump();
    Peer& later = inRoom("later");
    // The guest's "c" is gone, while the host's three remain in their order because the host is
    // still in the room.
    EXPECT_EQ(later.takeJournal(), (Lines{"Other.note(a)", "Other.note(b)", "Other.hit(int 2)"}));
}

TEST_F(InRoomTest, ObjectsAreInstantiatedAndRemovedOnEveryDevice) {
    engine::GameObject* mine =
        host.run([](Client& c) { return c.instantiate("Avatar", glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0)); });
    ASSERT_NE(mine, nullptr);
    NetworkView* hostView = mine->getComponent<NetworkView>();
    const std::int32_t id = hostView->viewId();
    // Ids are blocked out by owner: this is the first object of actor 1, so it gets 1 times
    // kViewIdsPerActor plus 1.
    EXPECT_EQ(id, 1 * kViewIdsPerActor + 1);
    EXPECT_TRUE(host.run([&](Client&) { return hostView->isMine(); }));
    // Ownership has to be settled before the components wake, so that code in Awake can already
    // ask whether the object is its own. The remote copy records false at the same moment.
    EXPECT_TRUE(mine->getComponent<testing_net::Probe>()->mineAtAwake);
    pump();

    NetworkView* copy = guest.view(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->gameObject().transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(copy->prefabName(), "Avatar");
    EXPECT_EQ(copy->ownerActorNr(), 1);
    EXPECT_FALSE(guest.run([&](Client&) { return copy->isMine(); }));
    EXPECT_FALSE(copy->gameObject().getComponent<testing_net::Probe>()->mineAtAwake);
    EXPECT_EQ(guest.run([&](Client&) { return copy->owner()->nickName; }), "host");

    // Only the owner removes it.
    EXPECT_FALSE(guest.run([&](Client& c) { return c.destroy(copy->gameObject()); }));
    EXPECT_TRUE(anyContains(guest.errors, "belongs to another player"));
    EXPECT_TRUE(host.run([&](Client& c) { return c.destroy(*mine); }));
    pump();
    EXPECT_EQ(host.view(id), nullptr);
    EXPECT_EQ(guest.view(id), nullptr);

    // Room objects: made by the master, controlled by whoever is master.
    EXPECT_EQ(guest.run([](Client& c) { return c.instantiateRoomObject("Avatar", {}, glm::quat(1, 0, 0, 0)); }), nullptr);
    engine::GameObject* zombie =
        host.run([](Client& c) { return c.instantiateRoomObject("Avatar", {}, glm::quat(1, 0, 0, 0)); });
    ASSERT_NE(zombie, nullptr);
    pump();
    NetworkView* zombieCopy = guest.view(zombie->getComponent<NetworkView>()->viewId());
    ASSERT_NE(zombieCopy, nullptr);
    EXPECT_TRUE(zombieCopy->isRoomObject());
    // A room object still names an owner: whoever is master at the time, here the host.
    EXPECT_EQ(guest.run([&](Client&) { return zombieCopy->owner()->nickName; }), "host");
}

TEST_F(InRoomTest, TheMasterRoleMovesToTheLowestActorAndTakesRoomObjects) {
    Peer& third = inRoom("third");
    engine::GameObject* zombie =
        host.run([](Client& c) { return c.instantiateRoomObject("Avatar", {}, glm::quat(1, 0, 0, 0)); });
    const std::int32_t id = zombie->getComponent<NetworkView>()->viewId();
    pump();
    // Clears the events of the third peer's arrival, so the comparisons below see only what the
    // host's departure causes.
    for (Peer* p : {&host, &guest, &third}) p->takeEvents();
    host.run([](Client& c) { c.disconnect(); });
    pump();
    // The departure is reported before the new master. The guest is actor 2 and the third peer is
    // actor 3, so the lower number takes over.
    EXPECT_EQ(guest.takeEvents(), (Lines{"left host", "master guest"}));
    EXPECT_EQ(third.takeEvents(), (Lines{"left host", "master guest"}));
    EXPECT_TRUE(guest.client().isMasterClient());
    // The object was made by the host and outlives it; control passes with the master role, so the
    // guest now owns it and the third peer does not.
    EXPECT_TRUE(guest.run([&](Client& c) { return c.view(id)->isMine(); }));
    EXPECT_FALSE(third.run([&](Client& c) { return c.view(id)->isMine(); }));
    EXPECT_EQ(host.takeEvents(), Lines{"disconnected: disconnected by the client"});
}

TEST_F(InRoomTest, OnlyTheMasterClosesConnections) {
    // Copies, not pointers, so they stay valid while the players in the room change.
    Player hostPlayer = *guest.client().currentRoom()->player(1);
    Player guestPlayer = *host.client().currentRoom()->player(2);
    EXPECT_FALSE(host.run([&](Client& c) { return c.closeConnection(guestPlayer); }));  // not enabled
    EXPECT_FALSE(guest.run([&](Client& c) {
        // The switch alone is not enough: this client turns it on and is still refused because it
        // is not the master. The host needs both conditions.
        c.enableCloseConnection = true;
        return c.closeConnection(hostPlayer);
    }));
    EXPECT_TRUE(anyContains(guest.errors, "only the master client may close connections"));
    EXPECT_TRUE(host.run([&](Client& c) {
        c.enableCloseConnection = true;
        return c.closeConnection(guestPlayer);
    }));
    pump();
    EXPECT_EQ(guest.takeEvents(), Lines{"disconnected: closed by the master client"});
    EXPECT_EQ(guest.client().disconnectReason(), "The host removed you from the room.");
    EXPECT_EQ(host.takeEvents(), Lines{"left guest"});
}

TEST_F(InRoomTest, AMisbehavingPeerIsClosedAndTheRoomGoesOn) {
    // A modified client that sends a call the service cannot read.
    Peer& rogue = inRoom("rogue");
    host.takeEvents();
    // Each text has 15,360 bytes, and the five of them make 76,800 in one call.
    const Value chunk(std::string(15 * 1024, 'x'));  // each within the argument limits, together too large
    rogue.run([&](Client&) { viewOn(rogue, 6).rpc("note", RpcTarget::Others, {chunk, chunk, chunk, chunk, chunk}); });
    pump();
    EXPECT_EQ(rogue.takeEvents(), Lines{"disconnected: protocol violation"});
    EXPECT_TRUE(host.journal.empty());
    EXPECT_EQ(host.takeEvents(), Lines{"left rogue"});
    // Shows that only the sender was closed: the same room still carries calls between the two
    // that remain.
    guest.run([&](Client&) { viewOn(guest, 6).rpc("note", RpcTarget::Others, {Value("fine")}); });
    pump();
    EXPECT_EQ(host.takeJournal(), Lines{"Other.note(fine)"});
}

TEST_F(InRoomTest, OwnedObjectsReplicateToTheOtherCopies) {
    engine::GameObject* avatar =
        host.run([](Client& c) { return c.instantiate("Avatar", glm::vec3(0, 0, 0), glm::quat(1, 0, 0, 0)); });
    const std::int32_t id = avatar->getComponent<NetworkView>()->viewId();
    pump();
    engine::Animator* animator = avatar->getComponentInChildren<engine::Animator>();
    host.run([&](Client&) {
        animator->setFloat("Speed", 2.5f);
        animator->setBool("Crouching", true);
    });
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    avatar->transform().setPosition(glm::vec3(3, 0, 4));
    avatar->transform().setRotation(turned);
    pump(30);  // half a second: ten states at 20 per second
    engine::Transform& copy = guest.view(id)->gameObject().transform();
    EXPECT_NEAR(glm::distance(copy.position(), glm::vec3(3, 0, 4)), 0.0f, 1e-3f);
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation, for which the dot product may be -1.
    EXPECT_NEAR(std::abs(glm::dot(copy.rotation(), turned)), 1.0f, 1e-4f);
    const engine::Animator* copied = guest.view(id)->gameObject().getComponentInChildren<engine::Animator>();
    EXPECT_EQ(copied->getFloat("Speed"), 2.5f);
    EXPECT_TRUE(copied->getBool("Crouching"));
    // Moving on: the copy travels there over the next states rather than jumping.
    avatar->transform().setPosition(glm::vec3(13, 0, 4));
    std::vector<float> seen;
    for (int frame = 0; frame < 10; ++frame) {
        pump(1);
        seen.push_back(copy.position().x);
    }
    // The copy goes from x = 3 to x = 13. A jump would show only the two ends, so at least one
    // frame must lie between 3.5 and 12.5.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float x) { return x > 3.5f && x < 12.5f; }))
        << seen.front() << " .. " << seen.back();
    // Twenty more frames let the copy arrive, after which it must rest on the target without
    // overshooting.
    pump(20);
    EXPECT_NEAR(copy.position().x, 13.0f, 1e-3f);
    // The owner's own copy is never moved by the network.
    EXPECT_EQ(avatar->transform().position(), glm::vec3(13, 0, 4));
}

TEST_F(NetTest, OfflineModeIsALocalRoomWithTheSameSemantics) {
    Peer& solo = peer("solo");
    EXPECT_TRUE(solo.run([](Client& c) { return c.setOfflineMode(true); }));
    EXPECT_TRUE(solo.client().isConnected());
    pump(1);
    EXPECT_EQ(solo.takeEvents(), Lines{"connected"});
    // There is no lobby offline: the call is refused, but the mode and the later room are not
    // affected.
    EXPECT_FALSE(solo.run([](Client& c) { return c.joinLobby(); }));
    solo.run([](Client& c) {
        RoomOptions options;
        options.customRoomProperties = {{"v", Value("1.0")}};
        c.createRoom("my world", options);
    });
    pump(1);
    EXPECT_EQ(solo.takeEvents(), Lines{"joinedRoom"});
    EXPECT_EQ(nicks(*solo.client().currentRoom()), Lines{"1 solo"});
    EXPECT_TRUE(solo.client().isMasterClient());
    EXPECT_EQ(*solo.client().currentRoom()->property("v"), Value("1.0"));
    solo.loadArena();

    solo.run([&](Client&) {
        NetworkView& v = *solo.view(6);
        EXPECT_TRUE(v.isMine());
        v.rpc("note", RpcTarget::All, {Value("all")});
        v.rpc("note", RpcTarget::Others, {Value("others")});
        v.rpc("note", RpcTarget::MasterClient, {Value("master")});
        v.rpc("note", RpcTarget::AllBuffered, {Value("buffered")});
    });
    // Read without a pump: offline, calls to all and to the master run at once on the only player.
    // "others" is missing because there is nobody else to receive it.
    EXPECT_EQ(solo.takeJournal(), (Lines{"Other.note(all)", "Other.note(master)", "Other.note(buffered)"}));
    engine::GameObject* avatar =
        solo.run([](Client& c) { return c.instantiateRoomObject("Avatar", {}, glm::quat(1, 0, 0, 0)); });
    ASSERT_NE(avatar, nullptr);
    EXPECT_TRUE(solo.run([&](Client& c) { return c.destroy(*avatar); }));
    // Nothing above opened a connection; the whole session stayed on the device.
    EXPECT_EQ(service.server().connectionCount(), 0u);

    solo.run([](Client& c) { c.disconnect(); });
    // Offline mode ends within the disconnect call, while the event follows on the next frame, as
    // it does online.
    EXPECT_FALSE(solo.client().offlineMode());
    pump(1);
    EXPECT_EQ(solo.takeEvents(), Lines{"disconnected: disconnected by the client"});
}

TEST_F(NetTest, OfflineModeWaitsForTheConnectionToEnd) {
    Peer& p = connected("p");
    // Going offline is refused while a connection exists; the caller has to disconnect first and
    // wait for the report.
    EXPECT_FALSE(p.run([](Client& c) { return c.setOfflineMode(true); }));
    // A disconnect reports at the next frame, so what the caller records right after it is seen.
    std::string reason;
    p.run([&](Client& c) {
        c.onDisconnected.add([&](DisconnectCause) { EXPECT_EQ(reason, "offlineMode"); });
        c.disconnect();
        // Set after the disconnect call on purpose. The handler holds a reference to this text and
        // would find it empty if the event fired inside disconnect.
        reason = "offlineMode";
    });
    pump(1);
    EXPECT_TRUE(p.run([](Client& c) { return c.setOfflineMode(true); }));
}

}  // namespace
}  // namespace net
