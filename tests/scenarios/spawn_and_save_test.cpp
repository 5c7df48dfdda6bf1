// The main road through the host: a client joins, gets its profile from the host, spawns its
// character, saves through the host into the world file, dies and respawns; and what a late joiner
// replays.
#include <gtest/gtest.h>

#include "data/items/instance_ids_manager.h"
#include "data/items/items_database.h"
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/animation/animator.h"
#include "engine/files.h"
#include "engine/transform.h"
#include "player/hud.h"
#include "player/inventory.h"
#include "player/mobile_input.h"
#include "player/profile_keys.h"
#include "multiplayer/server_manager.h"
#include "scenarios/room_fixture.h"

namespace game_test {
namespace {

// The character was put at `placed` and has since stood down onto the ground under it (a spawn is
// placed a little above the ground and gravity takes it the rest of the way).
::testing::AssertionResult settledAt(glm::vec3 actual, glm::vec3 placed) {
    // Sideways the two may differ by less than 0.001; in height the character may be up to 0.0001
    // above the place or less than 0.25 below it. Placed at 4.2, it passes at 4.0 on the ground
    // but fails at 3.9.
    const bool same = std::abs(actual.x - placed.x) < 1e-3f && std::abs(actual.z - placed.z) < 1e-3f &&
                      actual.y <= placed.y + 1e-4f && actual.y > placed.y - 0.25f;
    if (same) return ::testing::AssertionSuccess();
    // Returning a result with a message instead of a bool makes a failed EXPECT_TRUE print both
    // positions.
    return ::testing::AssertionFailure() << "at (" << actual.x << ", " << actual.y << ", " << actual.z << "), placed at ("
                                         << placed.x << ", " << placed.y << ", " << placed.z << ")";
}

TEST_F(RoomTest, ANewPlayerIsCreatedOnTheHostPlacedAtASpawnPointAndSpawned) {
    GameDevice& h = host();
    EXPECT_EQ(h.label("SpawnButtonText"), "Spawn");
    // enter returns while the profile is still on its way, so the waiting labels can be checked;
    // the pump below lets the host's answer in.
    GameDevice& a = enter("alice");
    EXPECT_EQ(a.label("SpawnButtonText"), "Receiving data...");
    EXPECT_FALSE(a.interactable("SpawnButton"));
    pump();
    EXPECT_EQ(a.label("SpawnButtonText"), "Spawn");
    EXPECT_TRUE(a.interactable("SpawnButton"));

    // This points at the record in the host's own world, not at a copy. Its last use is the check
    // of the settled position, before the host saves.
    const PlayerProfile* created = entry(h.run([] { return std::cref(SaveData::current()); }).get(), "alice");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->spawned);
    EXPECT_EQ(created->health, 100);
    // Either spawn point will do, as the test does not fix which one the host picks.
    EXPECT_TRUE(created->position == kSpawnA || created->position == kSpawnB);
    EXPECT_FALSE(worldFile(h).has_value()) << "the new profile reaches the file with the next save";

    spawn(a);
    PlayerController* mine = a.own();
    EXPECT_TRUE(settledAt(mine->transform().position(), created->position));
    EXPECT_TRUE(mine->alive);
    EXPECT_EQ(a.label("SpawnButtonText"), "Spawn");
    EXPECT_FALSE(a.run([] { return PlayerCanvas::instance->get()->startScreen->activeSelf(); }));
    // The host's copy of alice's character is another object than `mine`, so what is checked on it
    // has to have crossed the network.
    PlayerController* seen = h.copyOf(mine);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->alive);
    EXPECT_EQ(seen->gameObject().layer(), 0) << "other players' copies are on \"Default\"";
    EXPECT_EQ(seen->usernameText->text(), "alice");
    EXPECT_EQ(seen->fpsCamera.get(), nullptr) << "remote copies have no cameras";

    auto counters = [](GameDevice& d) {
        return d.run([&] { return d.device().world().findObjectsOfType<InstanceIdsManager>().size(); });
    };
    EXPECT_EQ(counters(h), 1u);
    EXPECT_EQ(counters(a), 0u) << "only the host counts item ids for the world";

    // The host's save writes the whole world: alice's profile gets into the file although she has
    // not saved, and so does the host's, which has not spawned.
    h.run([] { SaveLoadManager::instance->get()->savePlayerData(); });
    const std::optional<SaveData> file = worldFile(h);
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(entry(*file, "alice"), nullptr);
    EXPECT_NE(entry(*file, "host"), nullptr);
    expectNoErrors();
}

TEST_F(RoomTest, AClientsSaveGoesThroughTheHostIntoTheWorldFileWhileItsButtonsWait) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    int confirmed = 0;
    a.run([&] {
        SaveLoadManager::instance->get()->onSaveConfirm.add([&] { ++confirmed; });
        PlayerController& me = *a.own();
        // The profile holds hunger as a whole number, so 55.5 is expected back as 55.
        me.SetHunger(55.5f);
        me.transform().setPosition(kSpawnB);
    });

    // Nothing is pumped between the press and the checks below, so the host cannot have answered
    // yet and the buttons must still be waiting.
    ASSERT_TRUE(press(a, "SaveButton"));
    EXPECT_EQ(a.label("SaveButtonText"), "Saving...");
    EXPECT_EQ(a.label("LeaveButtonText"), "Saving...");
    EXPECT_FALSE(a.interactable("SaveButton"));
    EXPECT_FALSE(a.interactable("LeaveButton"));
    EXPECT_EQ(confirmed, 0);
    pump();
    EXPECT_EQ(a.label("SaveButtonText"), "Save");
    EXPECT_EQ(a.label("LeaveButtonText"), "Leave server");
    EXPECT_TRUE(a.interactable("SaveButton"));
    EXPECT_EQ(confirmed, 1);

    // Read from the file on the host's device, so this covers the whole way: the client's record,
    // the host's world and the write.
    const std::optional<SaveData> file = worldFile(h);
    ASSERT_TRUE(file.has_value());
    const PlayerProfile* saved = entry(*file, "alice");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->hunger, 55);
    EXPECT_TRUE(settledAt(saved->position, kSpawnB));
    expectNoErrors();
}

TEST_F(RoomTest, TwoSavesBeforeTheFirstConfirmationSendTwoRecordsAndTheFirstAnswerFreesTheButtons) {
    host();
    GameDevice& a = join("alice");
    spawn(a);
    int confirmed = 0;
    a.run([&] {
        SaveLoadManager& keeper = *SaveLoadManager::instance->get();
        keeper.onSaveConfirm.add([&] { ++confirmed; });
        // Called directly, since the buttons are disabled while a save waits and could not start
        // the second one.
        keeper.savePlayerData();
    });
    // One frame between the saves keeps their answers apart. If both came in the same frame,
    // `confirmed` would jump to 2 and the check for 1 would fail.
    pump(1);
    a.run([] { SaveLoadManager::instance->get()->savePlayerData(); });
    // Advances frame by frame and stops at the first answer, so the buttons are seen while the
    // second is still outstanding. The limit of 60 ends the loop if no answer comes.
    for (int frame = 0; frame < 60 && confirmed == 0; ++frame) pump(1);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(a.label("SaveButtonText"), "Save");
    EXPECT_TRUE(a.interactable("LeaveButton"));
    pump();
    // The second answer is still reported, although the buttons were already free.
    EXPECT_EQ(confirmed, 2);
}

TEST_F(RoomTest, ALateJoinerSeesTheDeadHiddenAndTheRespawnedShown) {
    host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    spawn(b);
    // Each character's health is set on its owner's device; the other devices learn of the death
    // through the network.
    a.run([&] { a.own()->setHealth(0); });
    b.run([&] { b.own()->setHealth(0); });
    pump();
    EXPECT_FALSE(b.copyOf(a.own())->gameObject().activeSelf());
    // Bob alone respawns. The late joiner therefore has to end up with a death for alice, but with
    // a death followed by a respawn for bob.
    spawn(b);

    // Carol enters after all of this, so what she sees comes from what the room replays to her,
    // not from calls she was there to receive.
    GameDevice& late = join("carol");
    PlayerController* aliceThere = late.copyOf(a.own());
    PlayerController* bobThere = late.copyOf(b.own());
    // A dead player's copy is hidden, not absent: it has to exist on the late device and be
    // inactive.
    ASSERT_NE(aliceThere, nullptr);
    ASSERT_NE(bobThere, nullptr);
    EXPECT_FALSE(aliceThere->gameObject().activeSelf());
    EXPECT_FALSE(aliceThere->alive);
    EXPECT_TRUE(bobThere->gameObject().activeSelf());
    EXPECT_TRUE(bobThere->alive);
    expectNoErrors();
}

TEST_F(RoomTest, TheWalkingStateAndThePlaceReachTheOtherCopiesAndALateJoiner) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    a.run([&] {
        // Forward movement with sprint held should give running. The input is set on alice's
        // device, so the other devices have to learn the state from her.
        MobileInput::current().SetMove({0.0f, 1.0f});
        MobileInput::current().SetButton(MobileInput::current().sprint, true);
    });
    pump(30);
    // Checked on the owner first: if she were not running, the checks on the copies would say
    // nothing about the network.
    ASSERT_EQ(a.own()->fpsControllerComponent->walkingState, WalkingState::running);
    PlayerController* seen = h.copyOf(a.own());
    EXPECT_EQ(seen->walkingState, WalkingState::running);
    EXPECT_EQ(seen->feetAudio->clip->name, "footsteps_run");
    EXPECT_TRUE(seen->gameObject().getComponent<engine::Animator>()->getBool("Walking"));

    // Alice is still running when bob enters, so no change of state is sent after his arrival; he
    // has to be given the current one.
    GameDevice& late = join("bob");
    ASSERT_NE(late.copyOf(a.own()), nullptr);
    EXPECT_EQ(late.copyOf(a.own())->walkingState, WalkingState::running);

    // Sprint stays held. Without movement the state still has to become standing.
    a.run([] { MobileInput::current().SetMove({0.0f, 0.0f}); });
    pump(30);
    EXPECT_EQ(seen->walkingState, WalkingState::standing);
    // The position is given a margin of 0.01, as the copy follows the owner and need not match it
    // to the last bit.
    EXPECT_LT(glm::distance(seen->transform().position(), a.own()->transform().position()), 0.01f);
    expectNoErrors();
}

TEST_F(RoomTest, AProfileSavedUnderTheGroundSpawnsJustAboveItAndOneAboveItWhereItWas) {
    struct Case {
        glm::vec3 saved;
        glm::vec3 spawned;
    };
    // kSpawnA lies at height 4.2, which is 0.2 above the flat. The first profile is saved at 4.2 -
    // 5.2 = -1 and has to be lifted back to 4.2; the second is saved at 7.2, above the ground, and
    // has to stay there.
    const Case cases[] = {
        {kSpawnA - glm::vec3(0.0f, 5.2f, 0.0f), kSpawnA},  // 5 m under the flat at height 4
        {kSpawnA + glm::vec3(0.0f, 3.0f, 0.0f), kSpawnA + glm::vec3(0.0f, 3.0f, 0.0f)},
    };
    GameDevice& h = host({storedProfile("alice", cases[0].saved), storedProfile("bob", cases[1].saved)});
    (void)h;
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    // Where each is placed, before gravity acts on it.
    ASSERT_TRUE(press(a, "SpawnButton"));
    ASSERT_NE(a.own(), nullptr);
    // The lifted height is worked out from the ground, hence the small margin; the other position
    // should come through unchanged and is compared exactly.
    EXPECT_NEAR(a.own()->transform().position().y, cases[0].spawned.y, 1e-4f);
    ASSERT_TRUE(press(b, "SpawnButton"));
    ASSERT_NE(b.own(), nullptr);
    EXPECT_EQ(b.own()->transform().position(), cases[1].spawned);
}

TEST_F(RoomTest, SpawningAgainMovesAndRestoresTheExistingCharacter) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    PlayerController* first = a.own();
    a.run([&] {
        // The character has 40 and the profile 90, so the final 90 shows that the spawn took
        // health from the profile and did not keep the character's own.
        first->setHealth(40);
        PlayerProfile::current().position = kSpawnB;
        PlayerProfile::current().health = 90;
        SaveLoadManager::instance->get()->spawnPlayer();
    });
    pump();
    // The same pointer means that the character was moved, not destroyed and made anew.
    EXPECT_EQ(a.own(), first);
    EXPECT_EQ(a.characterCount(), 1u);
    EXPECT_EQ(h.characterCount(), 1u);
    EXPECT_TRUE(settledAt(first->transform().position(), kSpawnB));
    EXPECT_EQ(first->health, 90);
}

TEST_F(RoomTest, ASecondDeviceUnderABoundNameIsRefusedAndTheFirstPlayersCharacterIsUntouched) {
    GameDevice& h = host({storedProfile("alice", kSpawnA)});
    // The first argument names the device, the second the player, so two devices can claim one
    // name.
    GameDevice& phone = join("alice-phone", "alice");
    spawn(phone);
    phone.run([&] {
        phone.own()->SetHunger(30.0f);
        SaveLoadManager::instance->get()->savePlayerData();
    });
    pump();
    // worldFile gives a temporary that ends with the statement, so a value is copied out of it
    // each time; a pointer kept from entry would dangle.
    ASSERT_EQ(entry(*worldFile(h), "alice")->hunger, 30);
    // The character settled before the save, so its place is taken from the file and not assumed
    // to be kSpawnA.
    const glm::vec3 saved = entry(*worldFile(h), "alice")->position;

    GameDevice& tablet = join("alice-tablet", "alice");
    pump();
    EXPECT_EQ(tablet.own(), nullptr);
    EXPECT_FALSE(tablet.client().inRoom());
    EXPECT_EQ(tablet.run([] { return engine::Device::current().scenes().activeSceneName(); }), "MainMenu");
    EXPECT_EQ(tablet.label("ReturnReason"), "The name \"alice\" is taken on this server.");
    EXPECT_TRUE(anyContains(h.takeErrors(), "Refused the profile of \"alice\" to player 3"));

    // A modified client that stays after the refusal: nothing it sends reaches the character.
    GameDevice& mallory = enter("mallory", "alice");
    // Without its ServerManager this device does not leave after the refusal as the tablet did.
    // The ASSERT on inRoom below confirms it, since the forged calls prove nothing from outside
    // the room.
    mallory.run([] { engine::Device::current().world().destroy(ServerManager::instance->get()->gameObject()); });
    pump();
    ASSERT_TRUE(mallory.client().inRoom());
    PlayerProfile forged = storedProfile("alice", kSpawnB);
    // Hunger 99 and kSpawnB stand out from the saved values, so a forged record that got through
    // would show in the file.
    forged.hunger = 99;
    for (const char* call : {"saveDataForPlayer", "receiveDataFromPlayer"})
        mallory.run([&] { net::Client::current().view(1)->rpc(call, net::RpcTarget::MasterClient, forged.toObjectArray()); });
    pump();
    // A copy of the file's content is kept here, so the entries looked up in it stay valid for the
    // checks below.
    const SaveData file = *worldFile(h);
    EXPECT_EQ(entry(file, "alice")->hunger, 30);
    EXPECT_EQ(entry(file, "alice")->position, saved);
    EXPECT_EQ(file.AllPlayerData.size(), 2u) << "alice and the host";
    EXPECT_TRUE(phone.client().inRoom()) << "the first device plays on";
    EXPECT_TRUE(anyContains(h.takeErrors(), "Refused \"saveDataForPlayer\" from player 3: its record is for \"alice\", but the player never asked"));
    // Drops what the refusals left on this device, so that expectNoErrors at the end looks for
    // other errors.
    mallory.takeErrors();

    // The keys file holds digests, never a device's key.
    std::string keys;
    ASSERT_TRUE(h.run([&] { return engine::files::readAll(ProfileKeys::fileFor("north"), keys); }));
    const std::string phoneKey = phone.run([] { return deviceKey(); });
    EXPECT_EQ(keys.find(phoneKey), std::string::npos);
    // The space before the name and the line break after it make the search match a whole name at
    // the end of a line, not part of a longer one.
    EXPECT_NE(keys.find(" alice\n"), std::string::npos);
    EXPECT_NE(keys.find(" host\n"), std::string::npos);
    expectNoErrors();
}

TEST_F(RoomTest, AHitOf255FromAnotherDeviceArrivesAs255) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    a.run([&] { a.own()->SetArmor(160); });  // 20 % of a hit gets through
    PlayerController* seen = h.copyOf(a.own());
    // The host hits its own copy, but the damage is worked out on alice's device: 20 % of 255 is
    // 51, and 100 - 51 leaves 49. An amount cut to 254 on the way would give 50.8, taken as 50,
    // and leave 50.
    h.run([&] { seen->takeDamage(255, false); });
    pump();
    EXPECT_EQ(a.own()->health, 49) << "51 of 255; the host's own copy would have taken 50 of 254";
    EXPECT_TRUE(seen->alive);
}

// Single player: the start kit of a world whose perk is still unused.
TEST(SinglePlayer, TheStarterKitComesOnceAndTheClearedFlagIsSaved) {
    SceneFiles scene;
    GameDevice solo("solo", scene.file());
    solo.run([] {
        auto world = std::make_shared<SaveData>();
        world->saveName = "island";
        world->serverData.startKit = true;
        world->serverData.itemInstanceId = 57;
        world->serverData.time = 13.5f;
        // The world has to be current before the game scene loads, because the scene takes its
        // clock, item counter and start kit from it.
        SaveData::current(world);
        // Offline mode is set before the room is made, so that the room needs no connection.
        net::Client::current().setOfflineMode(true);
        net::Client::current().createRoom("solo", gameRoom());
    });
    for (int i = 0; i < 3; ++i) solo.step();
    ASSERT_TRUE(solo.loadGameScene());
    for (int i = 0; i < 3; ++i) solo.step();
    // Lists the item ids in inventory order, so comparing with `kit` checks the order as well as
    // the content.
    auto carried = [&] {
        return solo.run([] {
            std::vector<std::string> ids;
            for (const auto& item : InventoryManager::instance->get()->inventoryItems) ids.push_back(item->item->id);
            return ids;
        });
    };
    const std::vector<std::string> kit{"water_bottle", "canned_beans", "bandage", "kitchen_knife"};

    solo.run([] { SaveLoadManager::instance->get()->spawnPlayer(); });
    solo.step();
    EXPECT_EQ(carried(), kit);
    // The flag is cleared in memory at the spawn; the file gets it with the save below.
    EXPECT_FALSE(solo.run([] { return SaveData::current().serverData.startKit; }));

    solo.run([] { SaveLoadManager::instance->get()->savePlayerData(); });
    solo.step();
    const std::optional<SaveRecord> file = solo.run([] { return SerializationManager::Load("island"); });
    ASSERT_TRUE(file.has_value());
    // Load can give more than one kind of record, and std::get throws if this is not a SaveData.
    // `server` refers into `file`, which has to outlive it.
    const ServerSaveData& server = std::get<SaveData>(*file).serverData;
    EXPECT_FALSE(server.startKit);
    // The counter began at 57 and each of the four kit items took one id: 57 + 4 = 61.
    EXPECT_EQ(server.itemInstanceId, 61) << "the world's counter went on with the four items of the kit";
    EXPECT_EQ(server.time, 13.5f) << "the clock came from the world and went back into it";

    // A death drops the kit where the character fell; the next spawn does not give it again.
    solo.run([&] { solo.own()->setHealth(0); });
    solo.run([] { SaveLoadManager::instance->get()->spawnPlayer(); });
    solo.step();
    // The inventory is empty after the second spawn, so neither the dropped items nor a second kit
    // came back.
    EXPECT_TRUE(carried().empty());
    EXPECT_TRUE(solo.errors.empty()) << solo.errors.front();
}

}  // namespace
}  // namespace game_test
