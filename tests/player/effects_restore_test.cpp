// Restoring the status effects a profile lists: a profile is outside input of any length.
#include <gtest/gtest.h>

#include "data/save/save_fixtures.h"
#include "engine/world.h"
#include "player/character_parts.h"

namespace {

using engine::IntArray;

TEST(EffectsRestore, TakesEachEffectOnceAndNothingElse) {
    save_fixtures::DeviceFixture fixture;
    EffectManager& effects = fixture.device.world().createObject("player").addComponent<EffectManager>();
    struct Case {
        const char* what;
        IntArray before;
        IntArray saved;
        IntArray after;
    };
    const Case cases[] = {
        {"in saved order", {}, {5, 3, 4}, {5, 3, 4}},
        {"repeats and effects already on", {4}, {3, 4, 3, 3}, {4, 3}},
        {"numbers that name no effect", {}, {-1, 8, 1000000, 7, 0}, {7, 0}},
    };
    for (const Case& c : cases) {
        effects.activeEffects = c.before;
        effects.DeserializeData(c.saved);
        EXPECT_EQ(effects.activeEffects, c.after) << c.what;
    }

    // A crafted profile with a hundred thousand different numbers brings in at most every effect once.
    IntArray crafted(100000);
    for (std::size_t i = 0; i < crafted.size(); ++i) crafted[i] = static_cast<std::int32_t>(crafted.size() - i) - 8;
    effects.activeEffects.clear();
    effects.DeserializeData(crafted);
    EXPECT_EQ(effects.activeEffects, (IntArray{7, 6, 5, 4, 3, 2, 1, 0}));
}

}  // namespace
