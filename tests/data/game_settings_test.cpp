// GameSettings: what load reads from the stored preferences, and what it leaves alone.
#include "data/game_settings.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/prefs.h"
#include "support/temp_dir.h"

namespace {

class GameSettingsTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    engine::Device device{{.dataDir = dir.path()}};
    engine::Device::Scope in{device};

    void store(settName key, float value) { device.prefs().setFloat(std::string(settKey(key)), value); }
};

TEST_F(GameSettingsTest, KeysAreTheEnumerationNames) {
    EXPECT_EQ(settKey(settName::sensivity), "sensivity");
    EXPECT_EQ(settKey(settName::lightningQuality), "lightningQuality");
    EXPECT_EQ(settKey(settName::resolution), "resolution");
    EXPECT_EQ(static_cast<int>(settName::resolution), 18);
}

TEST_F(GameSettingsTest, InitialValuesBeforeTheFirstLoad) {
    EXPECT_EQ(GameSettings::drawDistance.get(), 350);
    EXPECT_EQ(GameSettings::playerDeath.get(), DeathEffectType::ragdoll);
    EXPECT_EQ(GameSettings::zombieDeath.get(), DeathEffectType::ragdoll);
    EXPECT_EQ(GameSettings::framerateCap.get(), FramerateCap::thirty);
}

TEST_F(GameSettingsTest, AnEmptyStoreLoadsZeroIntoEveryLoadedField) {
    GameSettings::displayFps = true;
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
            case settName::grassDrawDistance: got = GameSettings::grassDrawDistance; break;
            case settName::grassDensity: got = GameSettings::grassDensity; break;
            case settName::sensivity: got = GameSettings::sensitivity; break;
            case settName::drawDistance: got = static_cast<float>(GameSettings::drawDistance.get()); break;
            default: FAIL();
        }
        EXPECT_EQ(got, c.expected) << settKey(c.key) << " stored as " << c.stored;
    }
}

TEST_F(GameSettingsTest, AFlagIsOnOnlyForExactlyOne) {
    for (float stored : {0.5f, 2.0f, 0.0f, 0.999f}) {
        store(settName::bloom, stored);
        GameSettings::load();
        EXPECT_FALSE(GameSettings::bloom.get()) << stored;
    }
    store(settName::bloom, 1.0f);
    GameSettings::load();
    EXPECT_TRUE(GameSettings::bloom.get());
}

TEST_F(GameSettingsTest, EachDeviceHasItsOwnSettings) {
    testing_support::TempDir otherDir;
    engine::Device other({.dataDir = otherDir.path()});
    store(settName::drawDistance, 500.0f);
    GameSettings::load();
    EXPECT_EQ(GameSettings::drawDistance.get(), 500);
    EXPECT_EQ(GameSettings::drawDistance.on(other), 350);
}

}  // namespace
