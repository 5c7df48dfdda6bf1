// From the main menu into a world and back, played through the menu's controls: single player with
// no room service at all, hosting and joining on the room service, and the version gate.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "data/offline_mode.h"
#include "data/save/serialization_manager.h"
#include "engine/application.h"
#include "engine/driver/driver.h"
#include "multiplayer/game_launcher.h"
#include "multiplayer/menu_manager.h"
#include "multiplayer/menu_options.h"
#include "multiplayer/worlds_manager.h"
#include "scenarios/menu_driver.h"
#include "scenarios/room_fixture.h"

namespace game_test {
namespace {

using engine::Control;
using engine::Driver;
using engine::Status;

// Drives a device's main menu through its named controls and checks the scene, the texts and the
// network state that follow. The first test steps a single device by itself; the others take
// devices from the room fixture, where waiting advances frames with pump. Connecting,
// disconnecting and loading a scene finish in later frames, so the waits between presses are part
// of the scenarios: without them a check could read the state from before the press. Positions are
// compared with a tolerance of 0.3, since a character may move a little after it spawns.
bool near(glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 0.3f; }

TEST(MainMenuSinglePlayer, AWorldIsCreatedPlayedLeftReopenedWithTheCharacterWhereItWasAndDeleted) {
    SceneFiles scene;
    GameDevice solo("solo", scene.file());
    // Set before Menu is built, because its constructor loads the main menu, whose connection
    // attempt should already meet this region.
    solo.run([] { net::Client::current().setRegions({{"local", "no-service:0"}}); });  // refused at once
    Menu menu(solo, [&] { solo.step(); });
    ASSERT_TRUE(menu.waitShown("MainScreen"));
    ASSERT_TRUE(menu.waitText("ConnectionStatusText", "Offline"));
    EXPECT_NE(menu.text("ConnectionProblem").find("No connection to the room service"), std::string::npos);
    EXPECT_NE(menu.text("ConnectionProblem").find("Single player still works"), std::string::npos);

    // createSinglePlayerWorld presses SinglePlayer at once and leaves Username alone, so the name
    // has to be typed first.
    ASSERT_TRUE(menu.type("Username", "Ann"));
    ASSERT_TRUE(menu.createSinglePlayerWorld("north"));
    ASSERT_TRUE(menu.waitScene("BigMap1"));
    EXPECT_TRUE(solo.run([] { return *OfflineMode::offline && net::Client::current().offlineMode(); }));
    ASSERT_TRUE(menu.spawn());
    ASSERT_TRUE(menu.drive().waitFrames(3));
    ASSERT_NE(solo.own(), nullptr);
    // Puts the character at a known place. The test calls no save, so leaving the world has to
    // store this position for the check after reopening.
    solo.run([&] { solo.own()->transform().setPosition(kSpawnB); });

    ASSERT_TRUE(menu.press("LeaveButton"));
    ASSERT_TRUE(menu.waitScene("MainMenu"));
    ASSERT_TRUE(menu.waitShown("MainScreen"));
    EXPECT_FALSE(solo.run([] { return *OfflineMode::offline; })) << "the main menu is online again";

    ASSERT_TRUE(menu.onSinglePlayerRow("north", "SelectWorld"));
    ASSERT_TRUE(menu.waitScene("BigMap1"));
    ASSERT_TRUE(menu.spawn());
    ASSERT_TRUE(menu.drive().waitFrames(3));
    ASSERT_NE(solo.own(), nullptr);
    EXPECT_TRUE(near(solo.run([&] { return solo.own()->transform().position(); }), kSpawnB))
        << "the character stands where it was left";

    ASSERT_TRUE(menu.press("LeaveButton"));
    ASSERT_TRUE(menu.waitScene("MainMenu"));
    ASSERT_TRUE(menu.onSinglePlayerRow("north", "DeleteWorld"));
    ASSERT_TRUE(menu.drive().waitFrames(2));
    bool shown = true;
    // The returned status must be a failure, meaning the row's button can't be found at all; a
    // button that was found but hidden would give success with shown set to false.
    EXPECT_FALSE(menu.drive().isShown(Control("SelectWorld", "World north"), shown));
    EXPECT_FALSE(std::filesystem::exists(solo.run(
        [] { return SerializationManager::filePath(SerializationManager::worldFolder, "north", "save"); })));
    // The refused connection may be reported any number of times, but an error about anything else
    // fails the test.
    for (const std::string& e : solo.takeErrors())
        EXPECT_NE(e.find("Could not connect to the room service"), std::string::npos) << e;
}

TEST_F(MainMenuRoomTest, AHostCreatesAWorldAndARoomThatAClientJoinsByName) {
    GameDevice& h = add("ann");
    Menu& host = menuOf(h);
    ASSERT_TRUE(host.goOnline("Ann"));
    ASSERT_TRUE(host.nameRoom("Ann's island"));
    ASSERT_TRUE(host.hostNewWorld("east"));
    ASSERT_TRUE(host.waitScene("BigMap1"));

    const net::Room* room = h.client().currentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->name(), "Ann's island");
    // Comes from the Players5 press in nameRoom. It is read from the room because the menu's own
    // selection has already gone back to 3.
    EXPECT_EQ(room->maxPlayers(), 5);
    ASSERT_NE(room->property("v"), nullptr);
    EXPECT_EQ(*room->property("v"), engine::Value(engine::Application::version()));
    EXPECT_EQ(room->property("t"), nullptr) << "no tag was chosen";
    EXPECT_EQ(h.run([] { return *maxPlayersHandler::maxPlayersSelected; }), 3) << "back to 3 after creating";
    EXPECT_EQ(h.run([] { return SaveData::current().saveName; }), std::optional<std::string>("east"));

    GameDevice& c = add("bob");
    Menu& client = menuOf(c);
    ASSERT_TRUE(client.goOnline("Bob"));
    ASSERT_TRUE(client.joinByName("Ann's island"));
    ASSERT_TRUE(client.waitScene("BigMap1"));
    EXPECT_EQ(c.client().currentRoom()->playerCount(), 2u);
    ASSERT_TRUE(client.spawn());
    pump();
    // Only Bob has spawned so far: the room counts two players, yet the host's device holds one
    // character.
    EXPECT_EQ(h.characterCount(), 1u);

    // The host leaves: both devices are back on the main menu.
    ASSERT_TRUE(host.spawn());
    const Status left = host.press("LeaveButton");
    ASSERT_TRUE(left) << left.error();
    ASSERT_TRUE(host.waitScene("MainMenu"));
    // The client pressed nothing; the host's leaving alone has to bring it back.
    ASSERT_TRUE(client.waitScene("MainMenu"));
    ASSERT_TRUE(host.waitText("ConnectionStatusText", "Online"));
    expectNoErrors();
}

TEST_F(MainMenuRoomTest, ARoomOfAnotherVersionIsLeftWithBothVersionsShown) {
    // A room made by a build of another version, its version text holding markup.
    GameDevice& old = add("old");
    // Connects under the current version so that Bob's search by name finds this room. Only the
    // room's "v" property differs, which makes the menu's check of that property the thing under
    // test.
    old.run([] { net::Client::current().setGameVersion(engine::Application::version()); });
    ASSERT_TRUE(old.client().connectUsingSettings());
    pump();
    net::RoomOptions options;
    options.customRoomProperties["v"] = engine::Value("0.0.1<b>");
    options.customRoomPropertiesForLobby = {"v"};
    ASSERT_TRUE(old.run([&] { return net::Client::current().createRoom("old room", options); }));
    pump();

    GameDevice& c = add("bob");
    Menu& client = menuOf(c);
    ASSERT_TRUE(client.goOnline("Bob"));
    ASSERT_TRUE(client.joinByName("old room"));
    ASSERT_TRUE(client.waitShown("FeedbackText"));
    ASSERT_TRUE(client.waitText("FeedbackText", "different version"));
    // The whole text is compared, so the markup in the room's version has to appear exactly as it
    // was set.
    EXPECT_EQ(client.text("FeedbackText"), "Couldn't join. The server runs on a different version!\n your game:" +
                                               engine::Application::version() + "\n server's game:0.0.1<b>");
    EXPECT_FALSE(c.client().inRoom());
    EXPECT_EQ(c.run([] { return engine::Device::current().scenes().activeSceneName(); }), "MainMenu");
    // Nothing is pressed here: the message must give way to the main screen by itself within four
    // seconds.
    ASSERT_TRUE(client.waitShown("MainScreen", 4.0f));
    ASSERT_TRUE(client.waitText("ConnectionStatusText", "Online")) << "connected again for the next try";
}

TEST_F(MainMenuRoomTest, NothingIsHostedOnTheRoomServiceWhileTheSwitchToSinglePlayerRuns) {
    GameDevice& d = add("ann");
    Menu& menu = menuOf(d);
    // The device has to be online first, otherwise there would be no connection for the switch to
    // end.
    ASSERT_TRUE(menu.waitText("ConnectionStatusText", "Online"));
    ASSERT_TRUE(menu.type("Username", "Ann"));
    // The single-player button and a world chosen in the same frame, before the disconnect is done.
    d.run([] {
        GameLauncher::instance->get()->SetOnlineMode(false);
        auto world = std::make_shared<SaveData>();
        world->saveName = "solo";
        WorldsManager::instance->get()->selectSave(world, "solo");
    });
    // Checked before another frame is waited for: the chosen world is held as a pending room until
    // the disconnect completes.
    EXPECT_TRUE(d.run([] { return GameLauncher::instance->get()->pendingOfflineRoom().has_value(); }));
    ASSERT_TRUE(menu.waitScene("BigMap1"));
    EXPECT_TRUE(d.client().offlineMode());
    // Reaching the scene would not prove this by itself, so the server is asked directly and must
    // know no room called "solo".
    EXPECT_EQ(service.server().roomStats(engine::Application::version(), "solo"), std::nullopt);
}

TEST_F(MainMenuRoomTest, ADisconnectForNewSettingsReloadsTheMenuWhichConnectsAgain) {
    GameDevice& d = add("ann");
    Menu& menu = menuOf(d);
    ASSERT_TRUE(menu.waitText("ConnectionStatusText", "Online"));
    // Kept only to compare addresses after the reload; it must not be dereferenced then, as the
    // old launcher may be gone.
    const GameLauncher* before = d.run([] { return GameLauncher::instance->get(); });
    d.run([] {
        // The reason has to be in place before disconnect is called, so that it is there when the
        // disconnect is handled.
        GameLauncher::dsc_reason = DisconnectReason::settingsApply;
        net::Client::current().disconnect();
    });
    pump(2);
    EXPECT_NE(d.run([] { return GameLauncher::instance->get(); }), before) << "a fresh menu";
    // The reason is back to its ordinary value, so a later disconnect is not taken for another
    // change of settings.
    EXPECT_EQ(d.run([] { return *GameLauncher::dsc_reason; }), DisconnectReason::other);
    ASSERT_TRUE(menu.waitText("ConnectionStatusText", "Online"));
}

TEST_F(MainMenuRoomTest, AFailedJoinSaysWhyAndReturnsToTheJoinScreen) {
    GameDevice& d = add("ann");
    Menu& menu = menuOf(d);
    ASSERT_TRUE(menu.goOnline("Ann"));
    ASSERT_TRUE(menu.joinByName("nobody's room"));
    ASSERT_TRUE(menu.waitText("FeedbackText", "Couldn't join room... "));
    // The wait above matches only the opening words; this also checks the reason that follows
    // them.
    EXPECT_EQ(menu.text("FeedbackText"), "Couldn't join room... No room with that name exists.");
    // A failed join returns to the name field for another try, unlike the version mismatch, which
    // ends on the main screen.
    ASSERT_TRUE(menu.waitShown("JoinServerName", 3.0f));
}

TEST_F(MainMenuRoomTest, GoingBackOnlineBeforeTheSwitchToSinglePlayerEndsStaysOnline) {
    GameDevice& d = add("ann");
    Menu& menu = menuOf(d);
    ASSERT_TRUE(menu.waitText("ConnectionStatusText", "Online"));
    d.run([] {
        GameLauncher::instance->get()->SetOnlineMode(false);
        // Showing the main screen is what cancels the switch; SetOnlineMode(true) is not called.
        // Both calls share one run, so no frame is waited for between them.
        menuManager::instance->get()->setMenuActive("MainScreen");
    });
    ASSERT_TRUE(menu.waitText("ConnectionStatusText", "Online"));
    EXPECT_FALSE(d.client().offlineMode());
    EXPECT_FALSE(d.run([] { return *OfflineMode::offline; }));
    expectNoErrors();
}

}  // namespace
}  // namespace game_test
