// SerializationManager: the file paths, atomic replacement, the refused names, and what loading a
// missing, damaged or foreign file gives and logs.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "data/save/serialization_manager.h"
#include "engine/files.h"
#include "save_fixtures.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;

// Checks what SerializationManager returns, what it logs and what it leaves on disk under the
// test's data folder. A test saves through the manager, or plants raw bytes with writeFile, then
// loads the record back or lists the folder with allFiles. The folder dir and the collected log
// lines come from the device fixture. GoogleTest builds a new fixture object for each test, so its
// members start afresh.
class SerializationManagerTest : public ::testing::Test, public save_fixtures::DeviceFixture {
protected:
    fs::path world(const std::string& name) const { return dir.path() / "savegame" / (name + ".save"); }

    // Makes the parent folder first, because an ofstream creates a file but no folders. The stream
    // is a temporary, so it is flushed and closed before the method returns and the manager can
    // read the file at once.
    void writeFile(const fs::path& path, const std::string& bytes) const {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Uses EXPECT, not ASSERT, because GoogleTest's ASSERT macros return without a value and so do
    // not compile in a method that returns a string.
    std::string readFile(const fs::path& path) const {
        std::string bytes;
        EXPECT_TRUE(engine::files::readAll(path, bytes));
        return bytes;
    }

    // Every file under the data folder, as paths relative to it.
    std::vector<std::string> allFiles() const {
        std::vector<std::string> found;
        // Folders are skipped, so an empty one does not show in the list and needs its own
        // fs::exists check.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), dir.path()).string());
        // Directory iteration has no specified order; sorting lets tests compare with a literal
        // list.
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(SerializationManagerTest, AWorldIsSavedInItsFolderAndLoadsEqual) {
    ASSERT_FALSE(fs::exists(dir.path() / "savegame"));
    const SaveData north = save_fixtures::smallWorld();
    ASSERT_TRUE(SerializationManager::save("north", north));
    EXPECT_TRUE(fs::is_regular_file(world("north")));
    EXPECT_EQ(allFiles(), std::vector<std::string>{"savegame/north.save"}) << "no temporary file is left";

    // Load gives an optional around a variant. The two ASSERTs stop the test before an empty
    // optional is dereferenced or std::get throws on the wrong kind.
    const std::optional<SaveRecord> loaded = SerializationManager::Load("north");
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(std::holds_alternative<SaveData>(*loaded));
    EXPECT_EQ(std::get<SaveData>(*loaded), north);
}

TEST_F(SerializationManagerTest, SavingAgainLeavesOnlyTheSecondContent) {
    SaveData w = save_fixtures::smallWorld();
    ASSERT_TRUE(SerializationManager::save("north", w));
    w.AllPlayerData.clear();
    w.serverData.time = 20.0f;
    ASSERT_TRUE(SerializationManager::save("north", w));
    EXPECT_EQ(std::get<SaveData>(*SerializationManager::Load("north")), w);
}

TEST_F(SerializationManagerTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    ASSERT_TRUE(SerializationManager::save("north", save_fixtures::smallWorld()));
    const std::string before = readFile(world("north"));
    // The temporary file's place is taken by a folder, so the new content cannot be written.
    fs::create_directories(dir.path() / "savegame" / "north.save.tmp");
    // An empty SaveData stands for the new content, so a replaced file would differ from the bytes
    // in before.
    const engine::Status s = SerializationManager::save("north", SaveData{});
    EXPECT_FALSE(s);
    EXPECT_FALSE(s.error().empty());
    EXPECT_EQ(readFile(world("north")), before);
}

TEST_F(SerializationManagerTest, AccountAndCosmeticsHaveTheirOwnFiles) {
    PlayerAccountData account;
    account.reset();
    account.currency = 75;
    account.ownedCosmetics->push_back("hat");
    cosmetics::CosmeticsData cosmetics;
    cosmetics.initialize();
    cosmetics.setCosmeticId(0, "hair_bun");
    ASSERT_TRUE(SerializationManager::SavePlayerAccount(account));
    ASSERT_TRUE(SerializationManager::saveCosmetics(cosmetics));
    EXPECT_EQ(allFiles(), (std::vector<std::string>{"accountData/accData.acc", "cosData/data.cos"}));

    EXPECT_EQ(std::get<PlayerAccountData>(*SerializationManager::LoadPlayerAccount()), account);
    EXPECT_EQ(std::get<cosmetics::CosmeticsData>(*SerializationManager::loadCosmeticData()), cosmetics);
}

TEST_F(SerializationManagerTest, AMissingFileLogsItsPath) {
    EXPECT_FALSE(SerializationManager::Load("nowhere"));
    // A missing file is logged as Info with its full path, while a damaged or refused one is
    // logged as Error.
    EXPECT_TRUE(logged(LogType::Info, "wrong path : " + (dir.path() / "savegame" / "nowhere.save").string()));
    EXPECT_FALSE(SerializationManager::LoadPlayerAccount());
    EXPECT_TRUE(logged(LogType::Info, "wrong path : " + (dir.path() / "accountData" / "accData.acc").string()));
}

TEST_F(SerializationManagerTest, DamagedFilesLoadAsNoneWithTheErrorLine) {
    std::mt19937 random(7);
    std::string noise(600, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string good;
    ASSERT_TRUE(BinaryFormatter{}.serialize(save_fixtures::smallWorld(), good));
    // The truncated case needs a world of at least 40 bytes: with fewer, the unsigned subtraction
    // would wrap round and substr would return the whole string, which loads without an error.
    const std::pair<const char*, std::string> files[] = {
        {"random bytes", noise},
        {"an empty file", ""},
        {"a truncated world", good.substr(0, good.size() - 40)},
        {"a world with bytes after it", good + "x"},
    };
    for (const auto& [what, bytes] : files) {
        // Dropping the earlier cases' lines makes the count of one below apply to this load alone.
        lines.clear();
        writeFile(world("damaged"), bytes);
        EXPECT_FALSE(SerializationManager::Load("damaged")) << what;
        ASSERT_EQ(lines.size(), 1u) << what;
        EXPECT_EQ(lines[0].type, LogType::Error);
        EXPECT_EQ(lines[0].message, "Failed to load file") << what;
        EXPECT_FALSE(lines[0].detail.empty()) << what << ": the reason goes with the line";
    }
}

TEST_F(SerializationManagerTest, AWorldFileMayHoldAnotherRecord) {
    // The store returns whatever record a file holds; callers take the kind they expect.
    std::string account;
    ASSERT_TRUE(BinaryFormatter{}.serialize(PlayerAccountData{}, account));
    writeFile(world("odd"), account);
    const std::optional<SaveRecord> loaded = SerializationManager::Load("odd");
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(std::holds_alternative<SaveData>(*loaded));
}

TEST_F(SerializationManagerTest, DeletingAWorld) {
    // Deleting a world that has no file counts as success; a refused name, by contrast, gives
    // false.
    EXPECT_TRUE(SerializationManager::Delete("never saved"));
    ASSERT_TRUE(SerializationManager::save("north", SaveData{}));
    EXPECT_TRUE(SerializationManager::Delete("north"));
    EXPECT_FALSE(fs::exists(world("north")));
    EXPECT_TRUE(lines.empty()) << "delete logs nothing";
}

// A save that was cut short (a crash, a kill) leaves "<world>.save.tmp" behind.
TEST_F(SerializationManagerTest, AStaleTemporaryFileGoesWithANewSaveAndADelete) {
    const fs::path stale = engine::files::temporaryPath(world("north"));
    EXPECT_EQ(stale, dir.path() / "savegame" / "north.save.tmp");
    writeFile(stale, "half a world");
    ASSERT_TRUE(SerializationManager::save("north", save_fixtures::smallWorld()));
    EXPECT_EQ(allFiles(), std::vector<std::string>{"savegame/north.save"});

    writeFile(stale, "half a world");
    EXPECT_TRUE(SerializationManager::Delete("north"));
    EXPECT_TRUE(allFiles().empty());

    // Interrupted before the world's first save completed: only the temporary file is there.
    writeFile(stale, "half a world");
    EXPECT_TRUE(SerializationManager::Delete("north"));
    EXPECT_TRUE(allFiles().empty());
}

// Names that could reach outside the save folders, or are no file name, are refused everywhere:
// nothing is written, read or deleted.
TEST_F(SerializationManagerTest, UnsafeWorldNamesAreRefused) {
    // This is where "../victim" would lead from the savegame folder, so a name that got through
    // could overwrite, load or delete this file.
    writeFile(dir.path() / "victim.save", "keep me");
    // The name with a zero byte passes its length, 3 + 1 + 4 = 8, because a plain literal would
    // end at the zero. "a..b" shows that two dots are refused even inside a name, and 65
    // characters is one over the limit.
    const std::string refused[] = {
        "", "a/b", "../victim", "..", "a..b", "back\\slash", std::string("nul\0name", 8), "tab\tname", "line\nbreak",
        "del\x7F", std::string(65, 'w'),
    };
    for (const std::string& name : refused) {
        const engine::Status s = SerializationManager::save(name, SaveData{});
        EXPECT_FALSE(s) << "saved under \"" << name << "\"";
        EXPECT_FALSE(SerializationManager::Delete(name));
        // save and Delete ran just before, so clearing here ties the expected error line to Load.
        lines.clear();
        EXPECT_FALSE(SerializationManager::Load(name));
        EXPECT_TRUE(logged(LogType::Error, "Failed to load file"));
    }
    EXPECT_EQ(allFiles(), std::vector<std::string>{"victim.save"});
    EXPECT_FALSE(fs::exists(dir.path() / "savegame")) << "not even the folder is made";
}

// The accented name has 5 + 59 = 64 characters but 65 bytes, so a limit counted in bytes would
// refuse it.
TEST_F(SerializationManagerTest, NamesUpToTheLimitAreFine) {
    // 64 characters, counted as characters: each "é" is two bytes.
    const std::string names[] = {std::string(64, 'w'), "my world 2", "*name missing*", "café " + std::string(59, 'x')};
    for (const std::string& name : names) {
        ASSERT_TRUE(SerializationManager::save(name, SaveData{})) << name;
        EXPECT_TRUE(SerializationManager::Load(name)) << name;
    }
    // One accented letter and 64 others make 65 characters, one too many.
    EXPECT_FALSE(SerializationManager::checkName("é" + std::string(64, 'x')));
}

TEST_F(SerializationManagerTest, OnlyTheThreeFoldersAreWritten) {
    // Calls _save directly to choose the folder and extension, with a valid name. The third call
    // has an allowed folder, but its extension would turn the path into
    // savegame/north.save/../../x, which is x in the data folder itself.
    EXPECT_FALSE(SerializationManager::_save("north", SaveData{}, "..", "save"));
    EXPECT_FALSE(SerializationManager::_save("north", SaveData{}, "elsewhere", "save"));
    EXPECT_FALSE(SerializationManager::_save("north", SaveData{}, "savegame", "save/../../x"));
    EXPECT_TRUE(allFiles().empty());
}

}  // namespace
