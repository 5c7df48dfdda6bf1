// The binding of a world's characters to the devices that first claimed them: the device key, the
// keys file beside the world file, and what a damaged file allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/save/serialization_manager.h"
#include "engine/device.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "player/profile_keys.h"
#include "support/keep_messages.h"
#include "support/temp_dir.h"

namespace {

using Claim = ProfileKeys::Claim;

// Checks that a character name in a world belongs to the device key that claimed it first, and
// that this survives a reload. A test loads the keys of the world "north", makes claims and
// compares the answers: granted, taken, refused or unreadable. The fixture keeps one device
// current over a temporary folder, so keys, preferences and files are found without naming a
// device. Some tests also read or write the keys file directly, to pin its format and what happens
// when it is damaged.
const std::string kAnnKey(32, 'a');
const std::string kBobKey(32, 'b');
// A well-formed digest is 64 lower-case hex characters; the damaged cases below break this by
// dropping one or by using capitals.
const std::string kDigest(64, 'c');  // of no key here

// The order of the members matters: the folder must exist before the device that stores into it,
// and the device before the scope that makes it current. Destruction runs the other way, so the
// folder goes after the device.
class ProfileKeysTest : public ::testing::Test {
protected:
    ProfileKeysTest() : device_({.dataDir = dir_.path(), .name = "host"}), in_(device_) {
        testing_support::keepMessages(device_.log(), errors, {engine::LogType::Error});
    }
    void writeFile(const std::string& bytes) {
        std::filesystem::create_directories(ProfileKeys::fileFor("north").parent_path());
        // Binary mode keeps line ends as given, and the temporary stream closes at the end of the
        // statement, so the bytes are in the file before a test loads it.
        std::ofstream(ProfileKeys::fileFor("north"), std::ios::binary) << bytes;
    }
    std::string readFile() {
        std::string bytes;
        EXPECT_TRUE(engine::files::readAll(ProfileKeys::fileFor("north"), bytes));
        return bytes;
    }

    testing_support::TempDir dir_;
    engine::Device device_;
    engine::Device::Scope in_;
    std::vector<std::string> errors;
};

TEST_F(ProfileKeysTest, TheDeviceKeyIsMadeOnceAndKeptInThePreferences) {
    const std::string key = deviceKey();
    EXPECT_TRUE(isDeviceKey(key)) << key;
    EXPECT_EQ(deviceKey(), key);
    EXPECT_EQ(device_.prefs().getString(kDeviceKeyPref), key);
    // A stored value that is no key is replaced.
    device_.prefs().setString(kDeviceKeyPref, "not a key");
    // The unusable value must give way to a newly made key, which differs from the first one
    // because that was overwritten.
    EXPECT_TRUE(isDeviceKey(deviceKey()));
    EXPECT_NE(deviceKey(), key);
}

TEST_F(ProfileKeysTest, ANameStaysWithTheFirstKeyAcrossLoadsAndTheFileHoldsOnlyDigests) {
    {
        // The inner block ends the life of this object before the file is read, and the second
        // load has nothing but the file to go by.
        ProfileKeys keys = ProfileKeys::load("north");
        EXPECT_EQ(keys.claim("Ann Lee", kAnnKey, true), Claim::granted) << "a stored but unbound character";
        EXPECT_EQ(keys.claim("Bob", kBobKey, false), Claim::granted);
        // The last argument tells whether the world already stores a character of that name; it
        // does not help a second key once the name is bound.
        EXPECT_EQ(keys.claim("Ann Lee", kBobKey, true), Claim::taken);
    }
    const std::string file = readFile();
    EXPECT_EQ(file.find(kAnnKey), std::string::npos);
    EXPECT_EQ(file.find(kBobKey), std::string::npos);
    // A line is the digest, one space, then the name up to the line end. This name has a space of
    // its own, so it must be kept whole.
    EXPECT_NE(file.find(" Ann Lee\n"), std::string::npos);

    ProfileKeys again = ProfileKeys::load("north");
    EXPECT_FALSE(again.damaged());
    EXPECT_EQ(again.size(), 2u);
    EXPECT_EQ(again.claim("Ann Lee", kAnnKey, true), Claim::granted);
    EXPECT_EQ(again.claim("Ann Lee", kBobKey, true), Claim::taken);
    // Ann's key is known here, but a binding holds for one name, so it does not open Bob's.
    EXPECT_EQ(again.claim("Bob", kAnnKey, true), Claim::taken);
    // A name no line of the file could hold is never bound.
    EXPECT_EQ(again.claim("Eve\nBob", kAnnKey, false), Claim::refused);
    // The byte 0xff cannot occur in valid UTF-8.
    EXPECT_EQ(again.claim(std::string("\xff", 1), kAnnKey, false), Claim::refused);
    // Nor one longer than any nick name: every binding the file may hold fits its size limit.
    EXPECT_EQ(again.claim(std::string(ProfileKeys::kMaxNameBytes + 1, 'a'), kAnnKey, false), Claim::refused);
    // Exactly at the limit is still allowed; one byte more was refused above.
    EXPECT_EQ(again.claim(std::string(ProfileKeys::kMaxNameBytes, 'a'), kAnnKey, false), Claim::granted);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ProfileKeysTest, ADamagedFileGivesNoStoredCharacterAwayAndIsKeptAsItWas) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no line end", kDigest + " Ann"},
        {"a short digest", kDigest.substr(1) + " Ann\n"},
        {"upper-case hex", std::string(64, 'C') + " Ann\n"},
        {"no name", kDigest + " \n"},
        {"a control character", kDigest + " An\tn\n"},
        {"a name twice", kDigest + " Ann\n" + kDigest + " Ann\n"},
        {"too large", std::string(ProfileKeys::kMaxFileBytes + 1, '\n')},
    };
    for (const auto& c : cases) {
        writeFile(c.bytes);
        // Cleared for each case, so the count of one below belongs to this load alone.
        errors.clear();
        ProfileKeys keys = ProfileKeys::load("north");
        EXPECT_TRUE(keys.damaged()) << c.what;
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find("could not be read"), std::string::npos) << errors[0];
        // The file can no longer tell whose character this is, so a stored name is given to
        // nobody, not even to its rightful owner.
        EXPECT_EQ(keys.claim("Ann", kAnnKey, true), Claim::unreadable) << c.what;
        EXPECT_EQ(keys.claim("Newcomer", kBobKey, false), Claim::granted) << c.what << ": new names still play";
        // The new binding holds in memory for this session even though the file is left untouched.
        EXPECT_EQ(keys.claim("Newcomer", kAnnKey, false), Claim::taken) << c.what;
        EXPECT_EQ(readFile(), c.bytes) << c.what << ": kept for whoever mends it";
    }
}

TEST_F(ProfileKeysTest, DeletingAWorldRemovesItsKeys) {
    ProfileKeys::load("north").claim("Ann", kAnnKey, false);
    // Makes sure there is a file to remove, so that its absence afterwards means something.
    ASSERT_TRUE(std::filesystem::exists(ProfileKeys::fileFor("north")));
    EXPECT_TRUE(SerializationManager::Delete("north"));
    EXPECT_FALSE(std::filesystem::exists(ProfileKeys::fileFor("north")));
}

}  // namespace
