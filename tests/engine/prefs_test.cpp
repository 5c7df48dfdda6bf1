// Stored preferences: typed keys, defaults, and surviving a restart of the device.
#include "engine/prefs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/device.h"
#include "engine/log.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

DeviceOptions quiet(const std::filesystem::path& dir) { return {.dataDir = dir, .name = "prefs"}; }

TEST(Prefs, ValuesSurviveARestartOfTheDevice) {
    testing_support::TempDir dir;
    {
        Device device(quiet(dir));
        device.prefs().setFloat("sensivity", 0.75f);
        device.prefs().setInt("coins", -3);
        device.prefs().setString("username", "Ana \"the\" brave");
    }
    Device again(quiet(dir));
    EXPECT_EQ(again.prefs().getFloat("sensivity"), 0.75f);
    EXPECT_EQ(again.prefs().getInt("coins"), -3);
    EXPECT_EQ(again.prefs().getString("username"), "Ana \"the\" brave");
}

TEST(Prefs, DefaultsAndTypes) {
    testing_support::TempDir dir;
    Device device(quiet(dir));
    Prefs& prefs = device.prefs();
    EXPECT_FALSE(prefs.hasKey("x"));
    EXPECT_EQ(prefs.getFloat("x"), 0.0f);
    EXPECT_EQ(prefs.getInt("x"), 0);
    EXPECT_EQ(prefs.getString("x"), "");
    EXPECT_EQ(prefs.getFloat("x", 2.5f), 2.5f);

    prefs.setInt("x", 4);
    EXPECT_TRUE(prefs.hasKey("x"));
    EXPECT_EQ(prefs.getFloat("x"), 0.0f) << "a key holds one type";
    prefs.setFloat("x", 1.5f);
    EXPECT_EQ(prefs.getInt("x"), 0);
    EXPECT_EQ(prefs.getFloat("x"), 1.5f);
    prefs.deleteKey("x");
    EXPECT_FALSE(prefs.hasKey("x"));
}

TEST(Prefs, AFrameWritesChangesOut) {
    testing_support::TempDir dir;
    Device device(quiet(dir));
    device.prefs().setString("username", "Bo");
    EXPECT_TRUE(device.prefs().dirty());
    device.step(0.016f);
    EXPECT_FALSE(device.prefs().dirty());
    EXPECT_TRUE(std::filesystem::exists(device.prefs().file()));
}

TEST(Prefs, ADamagedFileIsKeptAsideAndDefaultsUsed) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() / "prefs.json") << "{\"float\": {\"a\": 1";
    Device device(quiet(dir));
    EXPECT_FALSE(device.prefs().hasKey("a"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.damaged"));
}

}  // namespace
}  // namespace engine
