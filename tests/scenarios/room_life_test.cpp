// The game scene's room life on a host, clients and the in-process room service: leaving after a
// confirmed save, the host storing every visitor before it goes, kicking, the change of host, saves
// on focus changes and the version gate; every way out ends on the main menu with its reason.
#include <gtest/gtest.h>

#include <string>

#include "engine/application.h"
#include "engine/driver/driver.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "multiplayer/players_list.h"
#include "player/hud.h"
#include "multiplayer/server_manager.h"
#include "scenarios/room_fixture.h"

namespace game_test {
namespace {

// The tests build a room with host() and then join(), since a client can join only a room that
// exists, and act through the game's own managers or buttons. After pumping frames they look at
// two results: the world file the host wrote and the scene and reason each device ended on. A
// client's leave is a round trip: its save goes to the host, the confirmation comes back, and then
// the client goes. A host that leaves or kicks first collects the visitors' profiles, waiting a
// limited time for them. Checks made before the next pump therefore see the state in between.
std::string sceneOf(GameDevice& d) {
    return d.run([] { return engine::Device::current().scenes().activeSceneName(); });
}

// Back on the main menu, showing why.
void expectBackInMenu(GameDevice& d, const std::string& reason) {
    // Leaving and loading the menu take frames, so callers pump before they check.
    EXPECT_FALSE(d.client().inRoom()) << d.device().name();
    EXPECT_EQ(sceneOf(d), "MainMenu") << d.device().name();
    EXPECT_EQ(d.label("ReturnReason"), reason) << d.device().name();
}

// Changes the value on this device alone, so the host's file shows it only after a save. The
// device must have spawned its character first.
void setHunger(GameDevice& d, float hunger) {
    d.run([&] { d.own()->SetHunger(hunger); });
}

class RoomLifeTest : public RoomTest {
protected:
    // The host's own world entry of `id` in its world file.
    int storedHunger(GameDevice& h, const std::string& id) {
        std::optional<SaveData> file = worldFile(h);
        // Gives -1 when there is no file or no entry, a value none of these tests sets, so a
        // missing save cannot look like a stored one.
        const PlayerProfile* p = file ? entry(*file, id) : nullptr;
        return p ? p->hunger : -1;
    }
    void leave(GameDevice& d) {
        // Asks the manager directly and steps no frame, unlike a press through the driver, so two
        // requests can fall into the same frame.
        d.run([] { ServerManager::instance->get()->requestLeaveServer(); });
    }
    // The visitor `v` has its profile but no longer answers the host's requests for it; the host
    // waits half a second for an answer.
    void stopAnswering(GameDevice& v, GameDevice& h) {
        // View 1 belongs to the save manager. With its object gone, the host's calls for a profile
        // find nothing on this device, while its connection stays up and it still counts as a
        // visitor.
        v.run([] { engine::Device::current().world().destroy(net::Client::current().view(1)->gameObject()); });
        // Short enough for the tests to see both sides: the host still waits after 10 frames and
        // is done after 50.
        h.run([] { ServerManager::instance->get()->visitorsWait = 0.5f; });
    }
};

TEST_F(RoomLifeTest, AClientLeavesOnlyOnceItsSaveIsConfirmedAndASecondPressChangesNothing) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    setHunger(a, 40.0f);
    int confirmations = 0;
    a.run([&] { SaveLoadManager::instance->get()->onSaveConfirm.add([&] { ++confirmations; }); });
    leave(a);
    leave(a);
    EXPECT_TRUE(a.client().inRoom()) << "the host has not answered yet";
    pump();
    // The second press neither starts another save nor cancels the first leave.
    EXPECT_EQ(confirmations, 1) << "one save for two presses";
    EXPECT_EQ(storedHunger(h, "alice"), 40);
    expectBackInMenu(a, "You left the server.");
    EXPECT_TRUE(h.client().inRoom());
    expectNoErrors();
}

TEST_F(RoomLifeTest, ARefusedSaveKeepsThePlayerInTheRoomAndALaterSaveDoesNotLeave) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    // The host cannot write its world for a while.
    h.run([] { SaveData::current().saveName.reset(); });
    // Without a save name the host has no file to write to, so it answers the client's save with a
    // refusal.
    leave(a);
    pump();
    EXPECT_TRUE(a.client().inRoom());
    // The refusal has to end the pending leave. If it stayed pending, the confirmation of the save
    // further down would take alice out of the room.
    EXPECT_FALSE(a.run([] { return ServerManager::instance->get()->leaving(); }));
    EXPECT_EQ(a.label("NotificationText"), "Not saved: the host could not write the world");
    EXPECT_TRUE(a.interactable("LeaveButton")) << "the player may try again";
    // The failed write was logged on the host. Those errors are expected and taken out here, so
    // that the final check covers what follows.
    h.takeErrors();

    h.run([] { SaveData::current().saveName = "north"; });
    setHunger(a, 55.0f);
    ASSERT_TRUE(press(a, "SaveButton"));
    pump();
    EXPECT_EQ(storedHunger(h, "alice"), 55);
    EXPECT_TRUE(a.client().inRoom()) << "the confirmation of a later save is no leave";
    expectNoErrors();
}

TEST_F(RoomLifeTest, TheHostStoresEveryVisitorsProgressBeforeItLeavesAndEveryoneIsBackInTheMenu) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    spawn(b);
    spawn(h);
    // Progress since the last save, on every device.
    setHunger(a, 41.0f);
    setHunger(b, 42.0f);
    setHunger(h, 43.0f);
    ASSERT_TRUE(press(h, "LeaveButton"));
    // More frames than usual: the host has to ask both visitors, receive their profiles and write
    // the world before it leaves, and the visitors then have to load the menu.
    pump(20);
    EXPECT_EQ(storedHunger(h, "alice"), 41);
    EXPECT_EQ(storedHunger(h, "bob"), 42);
    EXPECT_EQ(storedHunger(h, "host"), 43);
    expectBackInMenu(h, "You left the server.");
    expectBackInMenu(a, "The host left the server.");
    expectBackInMenu(b, "The host left the server.");
    expectNoErrors();
}

TEST_F(RoomLifeTest, AVisitorThatDoesNotAnswerDelaysTheHostOnlyForItsWait) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    spawn(h);
    stopAnswering(a, h);
    leave(h);
    // These frames lie within the wait, and the 40 that follow reach past its end. A change to the
    // wait has to keep it between 10 and 50 frames.
    pump(10);
    EXPECT_TRUE(h.client().inRoom()) << "still waiting for alice";
    pump(40);
    expectBackInMenu(h, "You left the server.");
}

TEST_F(RoomLifeTest, WhenTheHostsConnectionIsLostTheOthersLeaveAndNoOneTakesOver) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    // The connection drops without a leave request, so the host collects and stores nothing first.
    // Bob has not spawned, which shows that returning to the menu does not depend on having a
    // character.
    h.run([] { net::Client::current().disconnect(); });
    pump();
    expectBackInMenu(h, "Disconnected from the server.");
    expectBackInMenu(a, "The host left the server.");
    expectBackInMenu(b, "The host left the server.");
    expectNoErrors();
}

TEST_F(RoomLifeTest, OnlyTheHostKicksAndTheKickedPlayerIsBackInTheMenuWithTheReason) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    // A copy of the player, so it stays usable whatever happens to the room's own list.
    const net::Player alice = *h.client().currentRoom()->player(a.client().localPlayer()->actorNumber);
    // Bob looks alice up in his own view of the room; the call is valid in form and fails on his
    // role alone.
    b.run([&] { ServerManager::KickPlayer(*b.client().currentRoom()->player(alice.actorNumber)); });
    pump();
    EXPECT_TRUE(a.client().inRoom()) << "bob is no host";

    h.run([&] { ServerManager::KickPlayer(*h.client().localPlayer()); });
    pump();
    EXPECT_TRUE(h.client().inRoom()) << "the host does not kick itself";

    h.run([&] { ServerManager::KickPlayer(alice); });
    pump();
    expectBackInMenu(a, "The host removed you from the room.");
    EXPECT_TRUE(b.client().inRoom());
    // The host and bob remain.
    EXPECT_EQ(h.client().currentRoom()->playerCount(), 2u);
    expectNoErrors();
}

TEST_F(RoomLifeTest, AKickedPlayersProgressIsStoredFirstAndOneWhoDoesNotAnswerGoesAfterTheWait) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    spawn(b);
    setHunger(a, 37.0f);
    const auto kick = [&](GameDevice& d) {
        // The player is looked up at the time of the call and dereferenced, so the device must
        // still be in the room.
        h.run([&] { ServerManager::KickPlayer(*h.client().currentRoom()->player(d.client().localPlayer()->actorNumber)); });
    };
    kick(a);
    // The second kick comes while the host is still waiting for alice's profile, and it must not
    // disturb the first.
    kick(a);
    pump();
    EXPECT_EQ(storedHunger(h, "alice"), 37) << "what alice did since her last save";
    expectBackInMenu(a, "The host removed you from the room.");

    stopAnswering(b, h);
    kick(b);
    pump(10);
    EXPECT_TRUE(b.client().inRoom()) << "the host still waits for bob's profile";
    pump(40);
    expectBackInMenu(b, "The host removed you from the room.");
    EXPECT_TRUE(h.client().inRoom());
    EXPECT_TRUE(h.errors.empty()) << h.errors.front();
    EXPECT_TRUE(a.errors.empty()) << a.errors.front();
}

TEST_F(RoomLifeTest, TheListHasARowPerPlaceShowsThePlayersAndGivesTheHostAKickOnEveryOtherRow) {
    // Set before host(), which creates the room with these options. The list makes its rows from
    // the places, hence five rows for three players further down.
    roomOptions.maxPlayers = 5;
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    for (GameDevice* d : {&h, &a, &b}) {
        SCOPED_TRACE(d->device().name());
        spawn(*d);
        const engine::Status opened = press(*d, "PlayersButton");
        ASSERT_TRUE(opened) << opened.error();
        pump(2);
        EXPECT_TRUE(d->run([] { return PlayerCanvas::uiMode(); })) << "an open screen";
        // As high as the players present when the scene started need: the host was alone, bob saw three.
        const auto* list = d->object("PlayersList")->getComponent<engine::RectTransform>();
        // Players present as each scene started: 1, 2 and 3, which gives heights of 105, 190 and
        // 275.
        const float present = d == &h ? 1.0f : d == &a ? 2.0f : 3.0f;
        EXPECT_EQ(list->sizeDelta.y, present * 85.0f + 20.0f);
        EXPECT_EQ(d->object("PlayersList")->transform().childCount(), 5u);
        for (const char* name : {"host", "alice", "bob"}) {
            engine::GameObject* row = d->object(std::string("Player ") + name);
            ASSERT_NE(row, nullptr) << name;
            EXPECT_TRUE(row->activeInHierarchy()) << name;
            // The kick menu appears on the host's device alone, and there not on the host's own
            // row.
            const bool kick = d == &h && std::string(name) != "host";
            EXPECT_EQ(d->run([&] { return row->transform().find("HostMenu")->gameObject().activeSelf(); }), kick) << name;
        }
        const auto* hostName = d->object("Player host")->transform().find("PlayerNameBox/PlayerName");
        EXPECT_EQ(hostName->gameObject().getComponent<engine::Text>()->color, PlayerSlot::kHostColor);
    }

    // A player who joins while the list is open shows at once; the height stays.
    GameDevice& c = join("carol");
    EXPECT_NE(b.object("Player carol"), nullptr);
    // Still 3 * 85 + 20 although four players are in the room now.
    EXPECT_EQ(b.object("PlayersList")->getComponent<engine::RectTransform>()->sizeDelta.y, 275.0f);

    // Several rows hold a KickButton, so the control needs its row's name, which the fixture's
    // press does not take.
    engine::Driver driver(h.device(), [this] {
        pump(1);
        return true;
    });
    ASSERT_TRUE(driver.press(engine::Control("KickButton", "Player alice")));
    pump();
    expectBackInMenu(a, "The host removed you from the room.");
    const engine::GameObject* gone = h.object("Player alice");
    // The row may be removed or merely hidden; either counts as gone.
    EXPECT_TRUE(!gone || !gone->activeInHierarchy()) << "the list follows";
    EXPECT_TRUE(c.client().inRoom());

    ASSERT_TRUE(press(h, "ClosePlayers"));
    pump(2);
    EXPECT_FALSE(h.run([] { return PlayerCanvas::uiMode(); }));
    EXPECT_TRUE(h.object("PlayersButton")->activeInHierarchy());
    expectNoErrors();
}

TEST_F(RoomLifeTest, LosingAndRegainingTheFocusSavesTwiceButNeverBeforeTheProfileHasArrived) {
    GameDevice& h = host({storedProfile("alice", kSpawnB)});
    // alice's device loses the focus in the frame its scene starts, before the host has answered.
    GameDevice& a = enter("alice");
    // Steps alice's device alone. Neither the service nor the host moves, so her profile cannot
    // have arrived when the focus goes.
    a.step();
    a.run([] { engine::Device::current().application().setFocused(false); });
    pump();
    EXPECT_FALSE(worldFile(h).has_value()) << "nothing was saved over alice's character";
    a.run([] { engine::Device::current().application().setFocused(true); });

    spawn(a);
    int confirmations = 0;
    a.run([&] { SaveLoadManager::instance->get()->onSaveConfirm.add([&] { ++confirmations; }); });
    setHunger(a, 33.0f);
    a.run([] { engine::Device::current().application().setFocused(false); });
    pump();
    a.run([] { engine::Device::current().application().setFocused(true); });
    pump();
    // One save for losing the focus and one for getting it back.
    EXPECT_EQ(confirmations, 2);
    EXPECT_EQ(storedHunger(h, "alice"), 33);
    expectNoErrors();
}

TEST_F(RoomLifeTest, ARoomOfAnotherVersionIsLeftAtOnce) {
    // Set up by hand because host() expects to stay in the room after loading the scene.
    GameDevice& h = add("old");
    ASSERT_TRUE(h.client().connectUsingSettings());
    pump();
    net::RoomOptions options = gameRoom();
    options.customRoomProperties["v"] = engine::Value("0.0.1");
    ASSERT_TRUE(h.run([&] { return net::Client::current().createRoom("room", options); }));
    pump();
    ASSERT_TRUE(h.loadGameScene());
    pump();
    // The check runs once the game scene is up and applies even to the player who created the
    // room.
    expectBackInMenu(h, "The server runs on a different version.");
    expectNoErrors();
}

}  // namespace
}  // namespace game_test
