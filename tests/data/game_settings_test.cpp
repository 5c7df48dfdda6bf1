// GameSettings: what load reads from the stored preferences, and what it leaves alone.
#include "data/game_settings.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/log.h"
#include "engine/prefs.h"
#include "support/temp_dir.h"

namespace {

// Each test starts with a new device on a new directory, so its store is empty and its settings
// have not been loaded. Tests that need stored values write them first and then call load.
class GameSettingsTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    engine::Device device{{.dataDir = dir.path()}};
    // GameSettings is used through static members without naming a device, so this scope decides
    // whose settings and store they reach. It is declared after the device it refers to.
    engine::Device::Scope in{device};

    // Writes straight to the preferences, past GameSettings. The fields do not change until load
    // runs.
    void store(settName key, float value) { device.prefs().setFloat(std::string(settKey(key)), value); }
};

TEST_F(GameSettingsTest, KeysAreTheEnumerationNames) {
    // Players' stores hold these keys: every number keeps its key.
    const char* const keys[] = {
        "sensivity",    "currentRegion",     "displayFps", "playerDeath", "zombieDeath",  "drawDistance", "grassDrawDistance",
        "grassDensity", "skySmoothness",     "shadows",    "textureResolution", "bloom", "waterQuality", "skyQuality",
        "lodBias",      "potatoMode",        "lightningQuality", "framerateCap", "resolution",
    };
    // The position in the array is the enumerator's number: 0 is "sensivity", 15 is "potatoMode",
    // 18 is "resolution". Inserting an enumerator in the middle would shift the later ones and
    // fail here. The spelling "sensivity" is part of the stored key, although the field is called
    // sensitivity.
    for (int k = 0; k < static_cast<int>(std::size(keys)); ++k)
        EXPECT_EQ(settKey(static_cast<settName>(k)), keys[k]) << k;
    // Pins the last number, which the loops from 0 to 18 in the tests below rely on.
    EXPECT_EQ(static_cast<int>(settName::resolution), 18);
    EXPECT_EQ(settKey(static_cast<settName>(19)), "");
}

// Each loaded field comes from its own key: every key holds a value no other key holds (after
// truncation too), so reading any field from another key fails.
TEST_F(GameSettingsTest, EachFieldLoadsFromItsOwnKey) {
    // The three flags are left out because a flag can show just two outcomes, which is too few to
    // tell keys apart in a single load. They get their own rounds below.
    const std::pair<settName, float> stored[] = {
        {settName::sensivity, 1.5f},        {settName::currentRegion, 8.0f},   {settName::playerDeath, 1.0f},
        {settName::zombieDeath, 0.0f},      {settName::drawDistance, 300.0f}, {settName::grassDrawDistance, 41.9f},
        {settName::grassDensity, 0.35f},    {settName::skySmoothness, 6.7f},  {settName::shadows, 3.2f},
        {settName::textureResolution, 2.9f}, {settName::waterQuality, 4.0f},  {settName::skyQuality, 9.0f},
        {settName::lodBias, 12.5f},         {settName::lightningQuality, 5.0f}, {settName::framerateCap, 2.0f},
        {settName::resolution, 7.0f},
    };
    for (auto [key, value] : stored) store(key, value);
    GameSettings::load();
    EXPECT_EQ(GameSettings::sensitivity.get(), 1.5f);
    EXPECT_EQ(GameSettings::playerDeath.get(), DeathEffectType::explode);
    EXPECT_EQ(GameSettings::zombieDeath.get(), DeathEffectType::none);
    EXPECT_EQ(GameSettings::drawDistance.get(), 300);
    // The stored 41.9 loses its fraction although the field is a float. skySmoothness, shadows and
    // textureResolution below do the same: 6.7 becomes 6, 3.2 becomes 3 and 2.9 becomes 2.
    EXPECT_EQ(GameSettings::grassDrawDistance.get(), 41.0f);
    EXPECT_EQ(GameSettings::grassDensity.get(), 0.35f);
    EXPECT_EQ(GameSettings::skySmoothness.get(), 6.0f);
    EXPECT_EQ(GameSettings::shadows.get(), 3.0f);
    EXPECT_EQ(GameSettings::textureResolution.get(), 2.0f);
    EXPECT_EQ(GameSettings::waterQuality.get(), 4);
    // 9 was stored, yet the field stays 0, because load does not read this key.
    EXPECT_EQ(GameSettings::skyQuality.get(), 0);
    EXPECT_EQ(GameSettings::lodBias.get(), 12.5f);
    EXPECT_EQ(GameSettings::lightningQuality.get(), 5);
    EXPECT_EQ(GameSettings::framerateCap.get(), FramerateCap::uncapped);
    EXPECT_EQ(GameSettings::resolution.get(), 7);

    // The flags, one at a time.
    const std::pair<settName, engine::DeviceLocal<bool>*> flags[] = {
        {settName::displayFps, &GameSettings::displayFps},
        {settName::bloom, &GameSettings::bloom},
        {settName::potatoMode, &GameSettings::potatoMode},
    };
    // One flag is on in each round. If all were on together, two fields reading each other's keys
    // would go unnoticed; here a swap of bloom and potatoMode fails in both of their rounds.
    for (auto [on, field] : flags) {
        // All three keys are written again each time, which also clears the flag left on by the
        // round before.
        for (auto [key, unused] : flags) store(key, key == on ? 1.0f : 0.0f);
        GameSettings::load();
        for (auto [key, other] : flags) EXPECT_EQ(other->get(), key == on) << settKey(on) << " on, " << settKey(key);
    }
}

TEST_F(GameSettingsTest, AnEnumerationValueWithNoMeaningTakesTheInitialValue) {
    struct Case {
        settName key;
        float stored;
        int expected;
    };
    // The fallback is the field's initial value, not zero and not the nearest valid one: a death
    // effect stored as 3 or -1 becomes 2, a frame rate cap stored as 3 or -2 becomes 0. The rows
    // with valid numbers show that good values still pass through.
    const Case cases[] = {
        {settName::playerDeath, 3.0f, 2},  {settName::playerDeath, -1.0f, 2}, {settName::playerDeath, 1e9f, 2},
        {settName::playerDeath, 1.0f, 1},  {settName::zombieDeath, 7.0f, 2},  {settName::zombieDeath, 0.0f, 0},
        {settName::framerateCap, 3.0f, 0}, {settName::framerateCap, -2.0f, 0}, {settName::framerateCap, 2.0f, 2},
    };
    for (const Case& c : cases) {
        store(c.key, c.stored);
        // Every case loads again into the same device, so a field still holds the previous case's
        // result until this call replaces it.
        GameSettings::load();
        // The fields have different enumeration types, so they are cast to int to share one column
        // of expected numbers.
        const int got = c.key == settName::playerDeath   ? static_cast<int>(GameSettings::playerDeath.get())
                        : c.key == settName::zombieDeath ? static_cast<int>(GameSettings::zombieDeath.get())
                                                         : static_cast<int>(GameSettings::framerateCap.get());
        EXPECT_EQ(got, c.expected) << settKey(c.key) << " stored as " << c.stored;
    }
}

TEST_F(GameSettingsTest, TheFirstStartStoresTheScreensDefaultsAndKeepsWhatIsStored) {
    // Stored before the defaults are filled in, and different from the default of 350, so
    // overwriting it would show.
    store(settName::drawDistance, 120.0f);
    GameSettings::storeMissingDefaults();
    for (int k = 0; k <= 18; ++k) {
        const auto key = static_cast<settName>(k);
        EXPECT_TRUE(device.prefs().hasKey(std::string(settKey(key)))) << settKey(key);
        // drawDistance is left out because it holds the 120 stored above and not its default.
        if (key != settName::drawDistance) {
            EXPECT_EQ(GameSettings::readPref(key), GameSettings::defaultValue(key)) << settKey(key);
        }
    }
    // storeMissingDefaults is checked through the store first; the fields are read after this load
    // has brought the stored values into them.
    GameSettings::load();
    EXPECT_EQ(GameSettings::drawDistance.get(), 120) << "a stored choice stays";
    EXPECT_GT(GameSettings::sensitivity.get(), 0.0f) << "the camera turns";
    EXPECT_EQ(GameSettings::playerDeath.get(), DeathEffectType::ragdoll);
    EXPECT_EQ(GameSettings::zombieDeath.get(), DeathEffectType::ragdoll);
    EXPECT_EQ(GameSettings::defaultValue(settName::drawDistance), 350.0f);
}

// Nothing is stored or loaded here, so these are the values the fields start with on a new device.
TEST_F(GameSettingsTest, InitialValuesBeforeTheFirstLoad) {
    EXPECT_EQ(GameSettings::drawDistance.get(), 350);
    EXPECT_EQ(GameSettings::playerDeath.get(), DeathEffectType::ragdoll);
    EXPECT_EQ(GameSettings::zombieDeath.get(), DeathEffectType::ragdoll);
    EXPECT_EQ(GameSettings::framerateCap.get(), FramerateCap::thirty);
}

TEST_F(GameSettingsTest, AnEmptyStoreLoadsZeroIntoEveryLoadedField) {
    // Turned on first, so that finding it off afterwards proves load wrote the field and did not
    // merely leave it at its starting value.
    GameSettings::displayFps = true;
    // A missing key loads as zero, not as the field's initial value: the draw distance drops from
    // 350 to 0 and the death effects from ragdoll to none. This is why a first start has to call
    // storeMissingDefaults before load.
    GameSettings::load();
    EXPECT_EQ(GameSettings::drawDistance.get(), 0);
    EXPECT_EQ(GameSettings::playerDeath.get(), DeathEffectType::none);
    EXPECT_EQ(GameSettings::zombieDeath.get(), DeathEffectType::none);
    EXPECT_EQ(GameSettings::framerateCap.get(), FramerateCap::thirty);
    EXPECT_FALSE(GameSettings::displayFps.get());
    EXPECT_FALSE(GameSettings::bloom.get());
    EXPECT_FALSE(GameSettings::potatoMode.get());
    EXPECT_EQ(GameSettings::sensitivity.get(), 0.0f);
}

TEST_F(GameSettingsTest, FixedTuningValuesIgnoreTheStore) {
    // 99 matches none of the values expected below, so a tuning field that began to read any of
    // these keys would be noticed.
    for (int k = 0; k <= 18; ++k) store(static_cast<settName>(k), 99.0f);
    GameSettings::load();
    EXPECT_EQ(GameSettings::zombieRespawnMinutes.get(), 15.0f);
    EXPECT_EQ(GameSettings::lootRespawnMinutes.get(), 15.0f);
    EXPECT_EQ(GameSettings::lootMultiplier.get(), 1.0f);
    EXPECT_EQ(GameSettings::zombieMultiplier.get(), 0.8f);
    EXPECT_EQ(GameSettings::itemCullDistance.get(), 40);
    EXPECT_EQ(GameSettings::skyQuality.get(), 0) << "the stored skyQuality is never loaded";
}

TEST_F(GameSettingsTest, ConversionsOfStoredFloats) {
    struct Case {
        settName key;
        float stored;
        float expected;  // the loaded field, as a float
    };
    // Truncation comes before the check for a valid enumerator. So -0.5 becomes 0 and means none,
    // while the -1 in the earlier test stays out of range and takes the initial value.
    const Case cases[] = {
        {settName::playerDeath, 2.7f, 2},       // truncated toward zero: ragdoll
        {settName::playerDeath, -0.5f, 0},      // none
        {settName::grassDrawDistance, 7.9f, 7},  // truncated, held as a float
        {settName::grassDensity, 0.35f, 0.35f},  // as stored
        {settName::sensivity, 1.25f, 1.25f},
        {settName::drawDistance, 1e30f, 2147483647.0f},  // a damaged store saturates
        {settName::drawDistance, std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        store(c.key, c.stored);
        GameSettings::load();
        float got = 0;
        switch (c.key) {
            case settName::playerDeath: got = static_cast<float>(GameSettings::playerDeath.get()); break;
            // The field converts to its float value by itself here; the enumeration and int fields
            // need get() and a cast.
            case settName::grassDrawDistance: got = GameSettings::grassDrawDistance; break;
            case settName::grassDensity: got = GameSettings::grassDensity; break;
            case settName::sensivity: got = GameSettings::sensitivity; break;
            case settName::drawDistance: got = static_cast<float>(GameSettings::drawDistance.get()); break;
            // FAIL ends the test, so a new row whose key has no case above is reported instead of
            // being compared with the starting 0.
            default: FAIL();
        }
        EXPECT_EQ(got, c.expected) << settKey(c.key) << " stored as " << c.stored;
    }
}

TEST_F(GameSettingsTest, AFlagIsOnOnlyForExactlyOne) {
    // The values rule out looser readings: 2 and 0.5 would turn the flag on if any nonzero value
    // counted, and 0.999 would if the value were rounded.
    for (float stored : {0.5f, 2.0f, 0.0f, 0.999f}) {
        store(settName::bloom, stored);
        GameSettings::load();
        EXPECT_FALSE(GameSettings::bloom.get()) << stored;
    }
    // Without this case, a flag that never turned on would pass the loop above.
    store(settName::bloom, 1.0f);
    GameSettings::load();
    EXPECT_TRUE(GameSettings::bloom.get());
}

TEST_F(GameSettingsTest, EachDeviceHasItsOwnSettings) {
    testing_support::TempDir otherDir;
    // No scope is opened for the second device, so the first one stays current and both store and
    // load below act on it.
    engine::Device other({.dataDir = otherDir.path()});
    store(settName::drawDistance, 500.0f);
    GameSettings::load();
    EXPECT_EQ(GameSettings::drawDistance.get(), 500);
    // on(other) reads the second device's value without making it current. It is still the initial
    // 350, because neither the stored 500 nor the load reached that device.
    EXPECT_EQ(GameSettings::drawDistance.on(other), 350);
}

}  // namespace
