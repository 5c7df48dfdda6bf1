// The game scene's start and what it withstands: the first start's settings, the event hub, a world
// the host cannot restore, spawning twice in a frame, damaged item records and poses from a profile,
// the clock's sender, and a client's save that the host refuses or never answers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "content/big_map.h"
#include "data/game_settings.h"
#include "data/shared_statics.h"
#include "engine/world.h"
#include "player/character_parts.h"
#include "player/hud.h"
#include "player/inventory.h"
#include "scenarios/room_fixture.h"
#include "world/environment_manager.h"

namespace game_test {
namespace {

// Drives simulated devices through scene loads, spawns, saves and clock calls, and checks what
// each one then shows, stores or logs. Work meant for a device goes through its run(), since the
// managers reached inside differ from device to device. A call to another device has no effect
// there until pump() has let frames pass, so the tests send, pump and then look. Players are
// numbered in the order they enter: the host is 1, the first client 2, the second 3, and the
// expected refusals name those numbers.
constexpr std::int32_t kKeeperView = 1;       // SaveLoadManager's scene view
constexpr std::int32_t kEnvironmentView = 2;  // EnvironmentManager's scene view

// Takes loose values instead of typed ones so that a test can put the wrong kind in any of the
// first three slots. The fourth slot stays empty: itemRecord("apple", 13) gives {"apple", 13,
// empty, empty}.
engine::Value itemRecord(engine::Value id, engine::Value instanceId, engine::Value extra = {}) {
    return engine::Value(engine::ObjectArray{std::move(id), std::move(instanceId), std::move(extra), engine::Value()});
}

// Sends a call straight through a scene view, past the game's own methods, so a test can send what
// those would not. The lambda refers to `args` and moves it out, so it has to run once, before
// callOn returns.
void callOn(GameDevice& from, std::int32_t viewId, const char* method, net::RpcTarget target,
            engine::ObjectArray args = {}) {
    from.run([&] { net::Client::current().view(viewId)->rpc(method, target, std::move(args)); });
}

float clockOf(GameDevice& d) {
    return d.run([] { return EnvironmentManager::instance->get()->time; });
}

TEST(FirstStart, TheMenuStoresEverySettingsDefaultSoTheGameLoadsThem) {
    SceneFiles scene;
    GameDevice d("first", scene.file());
    d.run([&] {
        d.device().prefs().setFloat("drawDistance", 200.0f);  // a choice made before stays
        ASSERT_TRUE(d.device().scenes().loadScene("MainMenu"));
        // The bounds are written out: keys 0 to 18 are 19 settings, and one added after 18 is not
        // checked until the bound is raised.
        for (int k = 0; k <= 18; ++k)
            EXPECT_TRUE(d.device().prefs().hasKey(std::string(settKey(static_cast<settName>(k))))) << k;
        // Loading comes after the menu, so it reads what the menu left in the preferences. A menu
        // that wrote its default over an existing key would lose the 200.
        GameSettings::load();
        EXPECT_EQ(GameSettings::drawDistance.get(), 200);
        EXPECT_GT(GameSettings::sensitivity.get(), 0.0f);
        EXPECT_EQ(GameSettings::playerDeath.get(), DeathEffectType::ragdoll);
        EXPECT_EQ(GameSettings::zombieDeath.get(), DeathEffectType::ragdoll);
    });
}

TEST(GameScene, LoadingItDropsTheRadioAndEmoteSubscriptionsOfTheSceneBefore) {
    SceneFiles scene;
    GameDevice d("solo", scene.file());
    d.run([&] {
        int heard = 0;
        // The two handlers are attached differently, one added to a list and the other assigned as
        // the single handler, so the scene load has to clear both.
        CustomEventsHandler::OnRadioNext->add([&] { ++heard; });
        CustomEventsHandler::OnEmotePlay = [](int) {};
        ASSERT_TRUE(d.device().scenes().loadScene("BigMap1"));
        // A subscription that outlived the load would raise `heard` to 1 here.
        CustomEventsHandler::RadioNext();
        EXPECT_EQ(heard, 0);
        EXPECT_FALSE(CustomEventsHandler::OnEmotePlay.get());
        EXPECT_NE(d.object("CustomEventsHandler"), nullptr);
    });
}

TEST_F(RoomTest, AHostWhoseWorldCannotBeRestoredShowsItOffersNoSpawnAndReturnsToTheMenu) {
    GameDevice& h = add("host");
    h.run([&] {
        auto world = std::make_shared<SaveData>();
        world->saveName = "north";
        world->AllPlayerData = {storedProfile("host", kSpawnA)};
        SaveData::current(world);
        // The island without its clock: the world's time has nowhere to go.
        h.device().scenes().add("BigMap1NoClock", [file = scene.file()](engine::World& w) {
            // The whole map is built first and one object switched off afterwards, so the clock is
            // the sole difference from the ordinary scene.
            content::buildBigMap(w, file);
            for (engine::GameObject* o : w.objects())
                if (o->name() == "Environment") o->setActive(false);
        });
    });
    ASSERT_TRUE(h.client().connectUsingSettings());
    pump();
    ASSERT_TRUE(h.run([] { return net::Client::current().createRoom("room", gameRoom()); }));
    pump();
    ASSERT_TRUE(h.run([&] { return h.device().scenes().loadScene("BigMap1NoClock"); }));
    h.step();  // the scene starts; the disconnect's callback comes with the next frame

    // These checks stand between the single step and the next pump because the device then leaves
    // for the menu, and the game scene's labels go with it.
    EXPECT_TRUE(anyContains(h.takeErrors(), "Could not restore the world's server data"));
    EXPECT_EQ(h.label("SpawnButtonText"), "The world could not be loaded");
    EXPECT_FALSE(h.interactable("SpawnButton"));
    // The button is disabled, so the method is called directly: it has to refuse by itself,
    // whatever the button shows.
    h.run([] { SaveLoadManager::instance->get()->spawnPlayer(); });
    pump();
    EXPECT_EQ(h.characterCount(), 0u);
    EXPECT_FALSE(h.client().inRoom());
    EXPECT_EQ(h.run([] { return engine::Device::current().scenes().activeSceneName(); }), "MainMenu")
        << "a disconnected device goes back to the main menu";
    // takeErrors emptied the list above, so an error found here would come from the refused spawn
    // or the way back to the menu.
    EXPECT_TRUE(h.errors.empty()) << h.errors.front();
}

TEST_F(RoomTest, TwoSpawnsInOneFrameMakeOneCharacter) {
    GameDevice& h = host();
    // Both calls share one run, so no frame passes between them and the second cannot count on
    // anything the first leaves for a later frame.
    h.run([] {
        SaveLoadManager::instance->get()->spawnPlayer();
        SaveLoadManager::instance->get()->spawnPlayer();
    });
    pump();
    EXPECT_EQ(h.characterCount(), 1u);
    h.run([] { SaveLoadManager::instance->get()->spawnPlayer(); });  // a later frame: moves the same one
    pump();
    EXPECT_EQ(h.characterCount(), 1u);
    expectNoErrors();
}

TEST_F(RoomTest, ASavedPoseWithNoMeaningStands) {
    PlayerProfile crouching = storedProfile("alice", kSpawnA);
    crouching.pose = 1;
    PlayerProfile unknown = storedProfile("bob", kSpawnB);
    // Pose 1 reads as crouch, while 7 matches no pose and has to fall back to standing instead of
    // being cast as it is.
    unknown.pose = 7;
    host({crouching, unknown});
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    spawn(b);
    EXPECT_EQ(a.own()->gameObject().getComponent<PoseManager>()->currentPose, PlayerPose::crouch);
    EXPECT_EQ(b.own()->gameObject().getComponent<PoseManager>()->currentPose, PlayerPose::stand);
}

TEST_F(RoomTest, AStoredItemRecordThatDoesNotReadIsSkippedAndThePlayerStillSpawns) {
    PlayerProfile stored = storedProfile("alice", kSpawnA);
    // In both lists the damaged record comes first and a good one second, which shows that reading
    // goes on after a skip. The inventory has text for an instance id, the clothing a number for
    // an item id.
    stored.inventory = engine::ObjectArray{itemRecord(engine::Value("water_bottle"), engine::Value("twelve")),
                                           itemRecord(engine::Value("apple"), engine::Value(13))};
    stored.clothing = engine::ObjectArray{itemRecord(engine::Value(7), engine::Value(14)),
                                          itemRecord(engine::Value("jeans"), engine::Value(15))};
    host({stored});
    GameDevice& a = join("alice");
    spawn(a);
    // Taking the errors empties the device's list, so they are kept for the two checks below.
    const std::vector<std::string> errors = a.takeErrors();
    EXPECT_TRUE(anyContains(errors, "The inventory: item 0 is skipped"));
    EXPECT_TRUE(anyContains(errors, "The worn clothing: item 0 is skipped"));
    a.run([] {
        const auto& items = InventoryManager::instance->get()->inventoryItems;
        // ASSERT_EQ leaves just this lambda, which is enough to keep items[0] from being read in
        // an empty list. The apple was stored at index 1 and is now at 0.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->item->id, "apple");
        EXPECT_EQ(items[0]->instanceId, 13);
    });
    EXPECT_TRUE(a.client().inRoom()) << "the spawn went through";
}

// Stricter than reading a stored profile, where one bad record is skipped: a save that arrives
// over the network is refused as a whole.
TEST_F(RoomTest, AReceivedProfileWithADamagedItemRecordIsRefusedAndTheSenderHearsWhy) {
    GameDevice& h = host({storedProfile("alice", kSpawnA)});
    GameDevice& a = join("alice");
    spawn(a);
    const struct {
        const char* what;
        engine::Value record;
    } damaged[] = {
        {"instance id as text", itemRecord(engine::Value("apple"), engine::Value("x"))},
        {"gun without rounds", itemRecord(engine::Value("pistol_9mm"), engine::Value(3))},
        {"gun rounds as text", itemRecord(engine::Value("pistol_9mm"), engine::Value(3),
                                          engine::Value(engine::ObjectArray{engine::Value("nine")}))},
        {"record as a number", engine::Value(5)},
        {"too short", engine::Value(engine::ObjectArray{engine::Value("apple")})},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        // A position other than kSpawnA, so that a save stored by mistake shows up in the position
        // check below.
        PlayerProfile save = storedProfile("alice", glm::vec3(1.0f, 2.0f, 3.0f));
        // The good apple ahead of the damaged record must not be kept either.
        save.inventory = engine::ObjectArray{itemRecord(engine::Value("apple"), engine::Value(1)), d.record};
        callOn(a, kKeeperView, "saveDataForPlayer", net::RpcTarget::MasterClient, save.toObjectArray());
        pump();
        EXPECT_TRUE(anyContains(h.takeErrors(), "Refused \"saveDataForPlayer\" from player 2"));
        EXPECT_EQ(a.label("NotificationText"), "Not saved: the host could not read the save");
        // Each round expects the same text, so it is cleared here; otherwise the notice of one
        // round would satisfy the check of the next.
        a.run([] { PlayerNotifications::instance->get()->AddNotification(""); });
        // std::cref makes run hand back a reference to the host's world instead of a copy.
        const SaveData& world = h.run([] { return std::cref(SaveData::current()); }).get();
        EXPECT_EQ(entry(world, "alice")->position, kSpawnA) << "nothing was stored";
    }
    // The refused saves must not have caused a write either, so there is still no world file.
    EXPECT_FALSE(worldFile(h).has_value());
}

TEST_F(RoomTest, ASaveForAnotherPlayerIsAnsweredWithTheRefusal) {
    GameDevice& h = host({storedProfile("alice", kSpawnA)});
    // Alice enters first, which makes bob player 3, the number in the expected refusal.
    join("alice");
    GameDevice& b = join("bob");
    spawn(b);
    // The record itself is well formed; what is wrong is that bob sends it under alice's name.
    callOn(b, kKeeperView, "saveDataForPlayer", net::RpcTarget::MasterClient,
           storedProfile("alice", glm::vec3(0.0f)).toObjectArray());
    pump();
    EXPECT_TRUE(anyContains(h.takeErrors(), "Refused \"saveDataForPlayer\" from player 3"));
    EXPECT_EQ(b.label("NotificationText"), "Not saved: the save is for another player");
}

TEST_F(RoomTest, ASaveTheHostNeverAnswersTimesOut) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    // The host's keeper is gone: nothing there hears the save.
    h.run([&] { h.device().world().destroy(SaveLoadManager::instance->get()->gameObject()); });
    a.run([] { SaveLoadManager::instance->get()->saveAnswerTimeout = 0.5f; });
    pump(1);
    ASSERT_TRUE(press(a, "SaveButton"));
    // With a wait of 0.5 s, 10 frames must stay inside it and 40 in all must pass it, so a
    // simulated frame has to last between about 0.0125 and 0.05 s.
    pump(10);
    EXPECT_EQ(a.label("SaveButtonText"), "Saving...") << "still within the wait";
    pump(30);
    EXPECT_EQ(a.label("SaveButtonText"), "Save");
    EXPECT_TRUE(a.interactable("LeaveButton"));
    EXPECT_EQ(a.label("NotificationText"), "Not saved: the host did not answer");
}

TEST_F(RoomTest, TheClockObeysOnlyTheMasterAndOnlyAFiniteHour) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    // Compared exactly further down, so this relies on the clock not moving by itself while the
    // test pumps.
    const float before = clockOf(a);
    callOn(b, kEnvironmentView, "SyncTime", net::RpcTarget::Others, {engine::Value(3.0f)});
    pump();
    EXPECT_EQ(clockOf(a), before);
    EXPECT_EQ(clockOf(h), before);
    EXPECT_TRUE(anyContains(a.takeErrors(), "Refused \"SyncTime\" from player 3"));
    // The call went to the host as well, so its list is emptied before the next part.
    h.takeErrors();

    // The master sends these, so the refusal has to come from the value. A stored NaN would fail
    // the comparison below, since NaN equals nothing.
    for (float hour : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        callOn(h, kEnvironmentView, "SyncTime", net::RpcTarget::Others, {engine::Value(hour)});
        pump();
        EXPECT_EQ(clockOf(a), before) << hour;
        EXPECT_TRUE(anyContains(a.takeErrors(), "not a finite number")) << hour;
    }
    // A valid hour from the master still gets through, so the refusals above are not a clock that
    // ignores all calls. 21.5 is exact in a float, which allows EXPECT_EQ.
    callOn(h, kEnvironmentView, "SyncTime", net::RpcTarget::Others, {engine::Value(21.5f)});
    pump();
    EXPECT_EQ(clockOf(a), 21.5f);
    EXPECT_EQ(clockOf(b), 21.5f);
}

}  // namespace
}  // namespace game_test
