// Files of the data folder: atomic replacement and ordered listings.
#include "engine/files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace engine {
namespace {

// A failed read is recorded with its path but does not stop the test, since EXPECT_TRUE lets the
// caller go on and compare whatever string came back.
std::string contents(const std::filesystem::path& p) {
    std::string s;
    EXPECT_TRUE(files::readAll(p, s).ok()) << p;
    return s;
}

TEST(Files, AtomicWriteReplacesAndCreatesFolders) {
    testing_support::TempDir dir;
    // The savegame folder does not exist yet, so the first write passes only if writeAtomic makes
    // the missing parent folder.
    const auto path = dir.path() / "savegame" / "world.save";
    ASSERT_TRUE(files::writeAtomic(path, "first").ok());
    ASSERT_TRUE(files::writeAtomic(path, "second, longer").ok());
    EXPECT_EQ(contents(path), "second, longer");
    // The temporary file is the target's name plus .tmp in the same folder, and a successful write
    // must leave none behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "savegame" / "world.save.tmp"));
}

TEST(Files, AFailedWriteIsReportedAndLeavesTheOldFileWhole) {
    testing_support::TempDir dir;
    const auto path = dir.path() / "accData.acc";
    ASSERT_TRUE(files::writeAtomic(path, "old account").ok());
    // The temporary file cannot be made (a folder sits in its place): the write must fail cleanly.
    std::filesystem::create_directory(dir.path() / "accData.acc.tmp");
    const Status s = files::writeAtomic(path, "new account");
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().find("accData.acc"), std::string::npos) << s.error();
    EXPECT_EQ(contents(path), "old account");
}

TEST(Files, AnInterruptedWriteLeavesTheOldFileAndTheNextWriteSucceeds) {
    testing_support::TempDir dir;
    const auto path = dir.path() / "data.cos";
    ASSERT_TRUE(files::writeAtomic(path, "whole").ok());
    // A crash mid-write leaves only a partial temporary file behind.
    std::ofstream(dir.path() / "data.cos.tmp") << "par";
    EXPECT_EQ(contents(path), "whole");
    // The leftover data.cos.tmp must not block this write: a plain file in that place is no
    // obstacle, unlike the folder in the test above.
    ASSERT_TRUE(files::writeAtomic(path, "next").ok());
    EXPECT_EQ(contents(path), "next");
}

TEST(Files, ListingIsSortedFilteredAndToleratesAMissingFolder) {
    testing_support::TempDir dir;
    for (const char* name : {"b.save", "a.save", "c.txt", "B.save"}) ASSERT_TRUE(files::writeAtomic(dir.path() / name, "x").ok());
    // This folder matches the .save suffix, so its absence from the result shows that folders are
    // not listed.
    std::filesystem::create_directory(dir.path() / "d.save");
    std::vector<std::string> names;
    for (const auto& p : files::listDirectory(dir.path(), ".save")) names.push_back(p.filename().string());
    // The order goes by character code, not by alphabet: B is 66 and a is 97, so B.save comes
    // first. The suffix filter drops c.txt.
    EXPECT_EQ(names, (std::vector<std::string>{"B.save", "a.save", "b.save"}));
    EXPECT_TRUE(files::listDirectory(dir.path() / "nowhere").empty());
}

TEST(Files, ReadingAMissingFileIsAnError) {
    testing_support::TempDir dir;
    std::string out;
    EXPECT_FALSE(files::readAll(dir.path() / "missing", out).ok());
    EXPECT_TRUE(files::removeFile(dir.path() / "missing").ok()) << "already gone counts as removed";
}

}  // namespace
}  // namespace engine
