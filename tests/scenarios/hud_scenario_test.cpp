// The heads-up display in a room: each device's death and spawn screens are its own, and a device
// shows only the perks of the world it hosts now.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include <glm/geometric.hpp>

#include "data/save/save_data.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "player/hud.h"
#include "scenarios/room_fixture.h"

namespace game_test {
namespace {

// Whether the object of that name is shown: active, and for a canvas enabled.
bool shown(GameDevice& d, const std::string& name) {
    return d.run([&] {
        engine::GameObject* o = d.object(name);
        // An unknown name throws instead of counting as hidden, so a misspelt or renamed object
        // cannot make a check for "not shown" pass.
        if (!o) throw std::runtime_error("no " + name);
        const auto* canvas = o->getComponent<engine::Canvas>();
        // An inactive parent hides the object too, and an active object whose canvas is disabled
        // draws nothing; an object without a canvas is judged by its activity alone.
        return o->activeInHierarchy() && (!canvas || canvas->enabled());
    });
}

// The three screens are compared as one value, so a failed check reports the whole state of a
// device at once.
struct Screens {
    bool start, revive, deathCam;
    bool operator==(const Screens&) const = default;
};

Screens screens(GameDevice& d) { return {shown(d, "StartScreen"), shown(d, "ReviveScreen"), shown(d, "DeathCam")}; }

// Found by the test library through the namespace of Screens, so a mismatch is printed in words
// and not as raw bytes.
std::ostream& operator<<(std::ostream& out, const Screens& s) {
    return out << "start " << s.start << ", revive " << s.revive << ", death camera " << s.deathCam;
}

TEST_F(RoomTest, ADeathOnlineShowsTheDeathCameraAndTheStartScreenOnThatDeviceAloneUntilItSpawns) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    const Screens waiting{true, false, false};
    const Screens playing{false, false, false};
    const Screens dead{true, false, true};  // online: no revive offer, the spawn button again
    EXPECT_EQ(screens(h), waiting);
    EXPECT_EQ(screens(a), waiting);
    spawn(h);
    spawn(a);
    EXPECT_EQ(screens(h), playing);
    EXPECT_EQ(screens(a), playing);

    PlayerController* alice = a.own();
    // Taken before the kill, because dying moves the character to a spawn point while the camera
    // has to stay with the place of death.
    const glm::vec3 body = alice->transform().position();
    a.run([&] { alice->setHealth(0); });
    pump();
    EXPECT_EQ(screens(a), dead);
    EXPECT_EQ(screens(h), playing) << "another player's death shows nothing here";
    const engine::Transform& camera = a.object("DeathCam")->transform();
    EXPECT_EQ(camera.position(), body + glm::vec3(4.0f, 6.0f, 0.0f));
    // The dot product of two unit vectors is the cosine of the angle between them; above 0.9999
    // means the view is less than one degree off the body.
    EXPECT_GT(glm::dot(camera.forward(), glm::normalize(body - camera.position())), 0.9999f) << "looks at the body";

    ASSERT_TRUE(press(a, "SpawnButton"));
    pump();
    EXPECT_TRUE(alice->alive);
    EXPECT_EQ(screens(a), playing);

    // The same death with the roles swapped: now the host dies and alice, who is playing again,
    // must see no change.
    h.run([&] { h.own()->setHealth(0); });
    pump();
    EXPECT_EQ(screens(h), dead) << "the host plays online too";
    EXPECT_EQ(screens(a), playing);
    expectNoErrors();
}

// Perks could reach alice by two wrong ways, from the host's room or from the world record she
// still carries. Both have the minimap and creative mode switched on, so either one leaking would
// show on her screens.
TEST_F(RoomTest, AJoiningClientShowsNoPerksOfTheHostsWorldNorOfAWorldItHostedEarlier) {
    ServerSaveData perks;
    perks.permanentMinimap = true;
    perks.creativeMode = true;
    GameDevice& h = host({}, "north", perks);
    EXPECT_TRUE(shown(h, "MinimapCanvas")) << "the host's own world keeps its minimap on";
    EXPECT_FALSE(shown(h, "CreativeModeScreens")) << "creative screens are for single player";

    // Alice hosted a world with both perks before; it is still her current world record.
    GameDevice& a = join("alice", {}, [&] {
        auto earlier = std::make_shared<SaveData>();
        earlier->saveName = "alices";
        earlier->serverData = perks;
        SaveData::current(earlier);
    });
    spawn(a);

    EXPECT_FALSE(shown(a, "MinimapCanvas"));
    EXPECT_FALSE(shown(a, "MinimapCamera"));
    EXPECT_FALSE(shown(a, "CreativeModeScreens"));
    // Switched on and off again by hand: a perk wrongly in force would keep the minimap showing
    // after the second call, which the check before these calls could not reveal.
    a.run([] { PlayerCanvas::instance->get()->SetMinimap(true); });
    EXPECT_TRUE(shown(a, "MinimapCanvas")) << "the map item switches it";
    a.run([] { PlayerCanvas::instance->get()->SetMinimap(false); });
    EXPECT_FALSE(shown(a, "MinimapCanvas")) << "and nothing keeps it on";
    expectNoErrors();
}

}  // namespace
}  // namespace game_test
