// The world lists: listing from the files, creating with names and perks, choosing, deleting, and
// what each refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/save/serialization_manager.h"
#include "multiplayer/menu_fixture.h"
#include "multiplayer/menu_options.h"

namespace game_test {
namespace {

namespace fs = std::filesystem;

// Drives the world lists the way a player does and checks the result both on screen and in the
// savegame folder. A world is identified by the name of its file, whatever name its record
// carries. WorldsManager::online decides which kind is listed and created, and listing builds the
// rows through which worlds are chosen or deleted. Choosing one makes its file name the saveName
// of SaveData::current(), so the tests follow a choice from row to manager to current save.
class WorldsTest : public MenuTest {
protected:
    fs::path worldsFolder() { return device.dataDir() / "savegame"; }
    fs::path worldFile(const std::string& name) { return worldsFolder() / (name + ".save"); }
    // Creates an online world (which only chooses it) with the name typed in the field.
    void createOnline(const std::string& name) {
        run([&] {
            worlds().newWorldNameText->setText(name);
            worlds().createWorld();
        });
    }
    // The file name and the name inside the record are separate arguments, so a test can make them
    // differ or leave the inner one out.
    void writeWorld(const std::string& file, std::optional<std::string> saveName, bool multiplayer) {
        run([&] {
            SaveData world;
            world.saveName = std::move(saveName);
            world.serverData.multiplayer = multiplayer;
            ASSERT_TRUE(SerializationManager::save(file, world));
        });
    }
    std::vector<std::string> listed() {
        run([&] { worlds().showWorldsScreen(true); });
        return run([&] { return worlds().loadedWorldFiles; });
    }
    // The shown row of that file (rows of an earlier listing linger, hidden, until the frame ends).
    worldPanel* row(const std::string& file) {
        for (engine::GameObject* o : device.device().world().objects())
            if (o->name() == "World " + file && o->activeInHierarchy()) return o->getComponent<worldPanel>();
        return nullptr;
    }
};

TEST_F(WorldsTest, ABlankNameCreatesNewWorldAndASecondBlankIsRefusedOnScreen) {
    createOnline("   ");
    EXPECT_TRUE(fs::exists(worldFile("new world")));
    EXPECT_EQ(run([&] { return worlds().selectedWorldFile; }), "new world");
    // An empty name falls back to "new world" just as three spaces did, and that file now exists,
    // so the second attempt collides with the first.
    createOnline("");
    EXPECT_EQ(shownScreen(), "FeedBackScreen");
    EXPECT_EQ(feedback(), "Can't create world! Name already exists!");
    seconds(2.1f);
    EXPECT_EQ(shownScreen(), "HostScreen");
}

TEST_F(WorldsTest, ANameTheSaveFilesRefuseSaysWhyAndWritesNothing) {
    // The first two names contain a path separator and would point outside the folder or into a
    // subfolder; the third holds a control character.
    for (const char* name : {"../escape", "a/b", "tab\there"}) {
        createOnline(name);
        EXPECT_EQ(shownScreen(), "FeedBackScreen") << name;
        EXPECT_NE(feedback().find("Can't create world!"), std::string::npos) << feedback();
        EXPECT_GT(feedback().size(), std::string("Can't create world! ").size()) << "the reason follows";
    }
    // fs::is_empty throws for a path that does not exist, so the folder itself must already be
    // there even though no world was written.
    EXPECT_TRUE(fs::is_empty(worldsFolder()));
    EXPECT_EQ(run([&] { return worlds().selectedWorld; }), nullptr);
}

TEST_F(WorldsTest, OnlineAndSinglePlayerWorldsAreListedApartAndCannotShareAName) {
    writeWorld("east", "east", true);
    writeWorld("solo", "solo", false);
    // Two files that must not be listed: one has another extension, the other has the right
    // extension but no readable record.
    std::ofstream(worldsFolder() / "notes.txt") << "not a world";
    std::ofstream(worldsFolder() / "broken.save") << "not a world either";
    EXPECT_EQ(listed(), std::vector<std::string>{"east"});
    run([] { WorldsManager::online = false; });
    EXPECT_EQ(listed(), std::vector<std::string>{"solo"});
    run([] { WorldsManager::online = true; });
    // "solo" does not appear in the online list, yet the name is taken, because both kinds of
    // world are files in the same folder.
    createOnline("solo");
    EXPECT_EQ(feedback(), "Can't create world! Name already exists!");
    device.takeErrors();  // the broken file's "Failed to load file"
}

TEST_F(WorldsTest, AWorldIsChosenAndSavedByTheFileItWasListedFrom) {
    writeWorld("ghost", std::nullopt, true);
    writeWorld("alias", "someone else", true);
    listed();
    ASSERT_NE(row("ghost"), nullptr);
    EXPECT_EQ(row("ghost")->nameText->text(), "*name missing*");
    run([&] { row("ghost")->selectWorld(); });
    // The record has no name of its own, so the row shows a placeholder, and choosing it fills in
    // the file's name.
    EXPECT_EQ(run([] { return SaveData::current().saveName; }), std::optional<std::string>("ghost"));

    listed();
    ASSERT_NE(row("alias"), nullptr);
    EXPECT_EQ(row("alias")->worldName, "someone else");
    run([&] { row("alias")->selectWorld(); });
    EXPECT_EQ(run([] { return SaveData::current().saveName; }), std::optional<std::string>("alias"))
        << "the game saves into alias.save, not into a file named after the record";
    listed();
    ASSERT_NE(row("alias"), nullptr);
    run([&] { row("alias")->deleteWorld(); });
    // Deletion also goes by file: alias.save disappears although its record says "someone else",
    // and the other world's file stays.
    EXPECT_FALSE(fs::exists(worldFile("alias")));
    EXPECT_TRUE(fs::exists(worldsFolder() / "ghost.save"));
}

TEST_F(WorldsTest, ADeletedWorldIsNoLongerChosenAndHostingThenAsksForOne) {
    createOnline("east");
    listed();
    ASSERT_NE(row("east"), nullptr);
    run([&] { row("east")->deleteWorld(); });
    frames(1);
    EXPECT_EQ(row("east"), nullptr);
    EXPECT_FALSE(fs::exists(worldFile("east")));
    EXPECT_EQ(run([&] { return worlds().selectedWorld; }), nullptr);
    EXPECT_EQ(device.label("SelectedWorldName"), "");
    // The choice is cleared in the manager, on the label and in the current save, so none of them
    // still names the deleted file.
    EXPECT_EQ(run([] { return SaveData::current().saveName; }), std::nullopt);
    run([&] {
        // createServer reports the missing world by returning false. Finishing anyway must show
        // the message and must not enter a room.
        EXPECT_FALSE(worlds().createServer());
        worlds().FinishCreatingServer();
    });
    EXPECT_EQ(feedback(), "please choose or create a world for your server");
    EXPECT_FALSE(run([] { return net::Client::current().inRoom(); }));
}

TEST_F(WorldsTest, ADeleteThatFailsKeepsTheRowAndTheFileAndSaysSo) {
    createOnline("east");
    listed();
    // The file turns into a folder that cannot be removed as a file.
    fs::remove(worldFile("east"));
    // The inner folder makes east.save a directory that is not empty, which an ordinary remove
    // refuses. The listing was taken before the swap, while the file was still real, so the row to
    // press exists.
    fs::create_directories(worldFile("east") / "inside");
    run([&] { row("east")->deleteWorld(); });
    frames(1);
    EXPECT_NE(row("east"), nullptr);
    EXPECT_TRUE(fs::exists(worldFile("east")));
    EXPECT_EQ(feedback(), "Couldn't delete the world east");
    EXPECT_EQ(run([&] { return worlds().selectedWorldFile; }), "east");
    device.takeErrors();
}

TEST_F(WorldsTest, APerkGoesIntoTheNextSinglePlayerWorldOnlyAndStaysWhenTheWorldCannotBeWritten) {
    run([&] {
        MenuAdsManager::startKit = true;
        MenuAdsManager::creativeMode = true;
        launcher().SetOnlineMode(false);
    });
    // The first try cannot be written: its temporary file's place is taken by a folder.
    fs::create_directories(worldsFolder() / "first.save.tmp" / "inside");
    run([&] {
        worlds().newWorldNameText_s->setText("first");
        worlds().createWorld();
    });
    EXPECT_NE(feedback().find("Couldn't create the world!"), std::string::npos) << feedback();
    // The perk is spent only when a world is written, so after the failure it is still there for
    // the next attempt.
    EXPECT_TRUE(MenuAdsManager::startKit.on(device.device()));
    EXPECT_EQ(run([&] { return worlds().selectedWorld; }), nullptr);
    EXPECT_FALSE(run([] { return net::Client::current().inRoom(); })) << "nothing is started";
    device.takeErrors();
    fs::remove_all(worldsFolder() / "first.save.tmp");

    auto serverData = [&](const std::string& name) {
        // std::get throws if the file loads as another kind of record, so a wrong type ends the
        // test instead of giving false data.
        return run([&] { return std::get<SaveData>(*SerializationManager::Load(name)).serverData; });
    };
    run([&] {
        worlds().newWorldNameText_s->setText("first");
        worlds().createWorld();
    });
    const ServerSaveData first = serverData("first");
    EXPECT_FALSE(first.multiplayer);
    EXPECT_TRUE(first.startKit);
    EXPECT_TRUE(first.creativeMode);
    EXPECT_FALSE(first.permanentMinimap);
    // Both perks went into the world just written and are now used up; the world called "second"
    // must get neither.
    EXPECT_FALSE(MenuAdsManager::startKit.on(device.device()));
    EXPECT_FALSE(MenuAdsManager::creativeMode.on(device.device()));
    frames(5);
    EXPECT_EQ(scene(), "BigMap1") << "a single-player world starts at once";

    openMenu();
    run([&] {
        // Showing the main screen returns the device to online play, so offline mode has to be set
        // again after the menu is reopened.
        launcher().SetOnlineMode(false);
        worlds().newWorldNameText_s->setText("second");
        worlds().createWorld();
    });
    EXPECT_FALSE(serverData("second").startKit);
    EXPECT_FALSE(serverData("second").creativeMode);
}

TEST_F(WorldsTest, ABlankServerNameGetsANumberedOne) {
    createOnline("east");
    run([&] {
        worlds().serverNameInput->setText(" ");
        EXPECT_TRUE(worlds().createServer());
    });
    const std::string name = run([&] { return worlds().serverName; });
    // The prefix has 14 characters and four digits follow, 18 in all; the loop below starts at
    // index 14 to check those digits.
    ASSERT_EQ(name.size(), std::string("my new server 0000").size()) << name;
    EXPECT_EQ(name.rfind("my new server ", 0), 0u) << name;
    // The cast is needed because std::isdigit is undefined for negative values, which a plain char
    // can hold.
    for (char c : name.substr(14)) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << name;
}

}  // namespace
}  // namespace game_test
