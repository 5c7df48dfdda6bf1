// Stored preferences: typed keys, defaults, and surviving a restart of the device.
#include "engine/prefs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/device.h"
#include "engine/log.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// Runs a Device on a temporary folder and checks how its preferences are kept in prefs.json there.
// Values go in through typed setters, are written out by a frame or at the latest when the device
// is destroyed, and are read back by the next device on the same folder. Other tests write the
// file by hand before creating the device, because loading is what they examine: a file that is
// damaged or too large is set aside as a whole, while a single number that does not fit costs only
// its own entry.
DeviceOptions quiet(const std::filesystem::path& dir) { return {.dataDir = dir, .name = "prefs"}; }

TEST(Prefs, ValuesSurviveARestartOfTheDevice) {
    testing_support::TempDir dir;
    {
        // The inner scope destroys this device before the next one opens the folder. No frame is
        // stepped, so destruction alone must be enough to save the values.
        Device device(quiet(dir));
        device.prefs().setFloat("sensivity", 0.75f);
        device.prefs().setInt("coins", -3);
        // The quotes inside the name must be escaped in the JSON and restored on reading.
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
    // Setting a key as another type replaces the old value, so the integer 4 is gone and getInt
    // falls back to 0.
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
    // The text breaks off inside an object. The temporary stream closes at the end of this
    // statement, so the file is complete on disk before the device reads it.
    std::ofstream(dir.path() / "prefs.json") << "{\"float\": {\"a\": 1";
    Device device(quiet(dir));
    EXPECT_FALSE(device.prefs().hasKey("a"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.damaged"));
}

TEST(Prefs, NumbersThatDoNotFitTheirTypeReadAsTheDefaultAndTheRestLoads) {
    testing_support::TempDir dir;
    // A float ends near 3.4e38, so 1e300 and -1e39 are out of range. The int limits are tested at
    // the edge: -2147483648 loads and -2147483649 does not. 1.5 is refused as an int, but 7.0 is a
    // whole number and loads as 7.
    std::ofstream(dir.path() / "prefs.json") << R"({
        "float": {"big": 1e300, "tiny": -1e39, "fine": 0.5, "whole": 3},
        "int": {"huge": 1e10, "large": 10000000000, "unsigned": 18446744073709551615, "low": -2147483649,
                "half": 1.5, "max": 2147483647, "min": -2147483648, "written": 7.0},
        "string": {"name": "Ana"}
    })";
    Device device(quiet(dir));
    Prefs& prefs = device.prefs();
    for (const char* key : {"big", "tiny", "huge", "large", "unsigned", "low", "half"}) {
        EXPECT_FALSE(prefs.hasKey(key)) << key;
        EXPECT_EQ(prefs.getInt(key, 42), 42) << key;
        EXPECT_EQ(prefs.getFloat(key, 4.5f), 4.5f) << key;
    }
    EXPECT_EQ(prefs.getFloat("fine"), 0.5f);
    EXPECT_EQ(prefs.getFloat("whole"), 3.0f);
    EXPECT_EQ(prefs.getInt("max"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so its negated literal
    // would have a wider type.
    EXPECT_EQ(prefs.getInt("min"), -2147483647 - 1);
    EXPECT_EQ(prefs.getInt("written"), 7);
    EXPECT_EQ(prefs.getString("name"), "Ana");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.json.damaged")) << "only the entries are dropped";
}

TEST(Prefs, AnOversizedFileIsKeptAsideUnread) {
    testing_support::TempDir dir;
    {
        std::ofstream out(dir.path() / "prefs.json");
        // The padding alone is as long as the limit, and the JSON around it pushes the file over.
        // The text is valid JSON, so size is the only reason to set it aside.
        out << R"({"float": {}, "int": {}, "string": {"pad": ")" << std::string(Prefs::kMaxFileBytes, 'x') << R"("}})";
    }
    Device device(quiet(dir));
    EXPECT_FALSE(device.prefs().hasKey("pad"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.damaged"));
}

}  // namespace
}  // namespace engine
