// The launcher's checks and region choice, the screen switcher, the underlay and the preview
// character, each on one device showing the main menu.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>
#include <set>
#include <string>

#include "data/shared_statics.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/application.h"
#include "engine/input/input.h"
#include "engine/prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "data/save/serialization_manager.h"
#include "multiplayer/menu_options.h"
#include "multiplayer/menu_preview.h"
#include "multiplayer/menu_fixture.h"
#include "net/client.h"

namespace game_test {
namespace {

// Checks the menu's value rules with plain tables and its behavior on a running menu scene. The
// table tests pass input straight to a function or a locally built object. The scene tests change
// state inside run, step frames or seconds, then read the labels, colors and screens that result.
// Settings such as WorldsManager::online belong to a device, so they are read inside run or
// through on(device). Where a table loops over one device, each row starts from the state the row
// before it left.
TEST(UserName, IsCheckedAsTheRoomServiceTakesIt) {
    struct Case {
        std::string name;
        const char* refusal;  // a part of the reason, or null when the name is taken
    };
    // The two runs of the letter a bracket the length limit: 64 pass and 65 are refused. The byte
    // cases separate well-formed but forbidden characters, such as DEL and U+0085, from sequences
    // that are not UTF-8 at all, which get a different reason.
    const Case cases[] = {
        {"Ann", nullptr},
        {"Zoë 日本", nullptr},
        {std::string(64, 'a'), nullptr},
        {"", "USERNAME"},
        {std::string(65, 'a'), "too long"},
        {"a\tb", "control characters"},
        {"a\x7f", "control characters"},
        {"a\xc2\x85", "control characters"},  // U+0085, a C1 control
        {"a\xff", "not valid text"},
        {"a\xc0\x80", "not valid text"},       // an overlong NUL
        {"a\xed\xa0\x80", "not valid text"},   // a surrogate
        {"a\xe6\x97", "not valid text"},       // cut short
        {"a\xf4\x90\x80\x80", "not valid text"},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        const engine::Status s = checkUserName(c.name);
        if (!c.refusal) {
            EXPECT_TRUE(s) << c.name << ": " << s.error();
        } else {
            ASSERT_FALSE(s) << c.name;
            // Only a fragment of the reason is compared, so the wording around it may change
            // without breaking the table.
            EXPECT_NE(s.error().find(c.refusal), std::string::npos) << c.name << ": " << s.error();
        }
    }
}

// Truncation goes toward zero, so -1.5 gives -1 and not -2. Converting a float outside the range
// of int is undefined in C++, so NaN, the infinities and 3e9 must be caught first and give 0. The
// last two rows are the outermost floats that still fit: 2147483520 is the largest float below
// 2^31, and -2^31 is exactly the smallest int.
TEST(RegionIndex, TheStoredFloatIsTruncatedAndSaturatesToTheFirstRegion) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float stored;
        int index;
    } cases[] = {{0.0f, 0},  {2.9f, 2},   {-1.0f, -1},  {-1.5f, -1},   {std::nanf(""), 0},
                 {inf, 0},   {-inf, 0},   {3e9f, 0},    {-3e9f, 0},    {2147483520.0f, 2147483520},
                 {-2147483648.0f, std::numeric_limits<int>::min()}};
    for (const auto& c : cases) EXPECT_EQ(regionIndexFromPref(c.stored), c.index) << c.stored;
}

// Two regions are configured, so index 1 is the last valid one and 7 lies past the end. An index
// that picks no region leaves the launcher's text as "null" and the client's fixed region empty,
// and -1 is what the store then holds.
TEST(RegionChoice, TheStoredIndexPicksTheRegionOrIsReplacedByTheCurrentOne) {
    const std::optional<float> none;
    const struct {
        std::optional<float> stored;
        const char* region;      // the launcher's choice
        const char* fixed;       // the region the package connects to
        float storedAfterwards;  // what the store holds then
    } cases[] = {
        {none, "local", "local", 0.0f},  // the menu stores the default
        {1.0f, "second", "second", 1.0f},
        {-1.0f, "null", "", -1.0f},  // left to the package, whose current region is none yet
        {7.0f, "null", "", -1.0f},   // past the list: the same
        {std::nanf(""), "local", "local", 0.0f},
    };
    SceneFiles files;
    for (const auto& c : cases) {
        GameDevice d("regions", files.file());
        d.run([&] {
            net::Client::current().setRegions({{"local", MenuTest::kNoService}, {"second", MenuTest::kNoService}});
            // Written before the scene loads, so the menu finds it when it starts. The row without
            // a value leaves the key absent, which is how the default gets exercised.
            if (c.stored) engine::Device::current().prefs().setFloat("currentRegion", *c.stored);
            engine::Device::current().scenes().loadScene("MainMenu");
        });
        d.step();
        d.run([&] {
            const std::string label = c.stored ? std::to_string(*c.stored) : "none";
            EXPECT_EQ(GameLauncher::instance->get()->region, c.region) << label;
            EXPECT_EQ(net::Client::current().fixedRegion(), c.fixed) << label;
            // The fallback of -100 equals no expected value, so a key the menu failed to store
            // shows up as a mismatch.
            const float after = engine::Device::current().prefs().getFloat("currentRegion", -100.0f);
            // NaN never compares equal, not even to itself, so this row needs its own check. The
            // first region is used for the session while the stored NaN stays in place.
            if (c.stored && std::isnan(*c.stored))
                EXPECT_TRUE(std::isnan(after)) << "left as it was";
            else
                EXPECT_EQ(after, c.storedAfterwards) << label;
        });
    }
}

TEST_F(MenuTest, OnlyTheMainScreenShowsAfterTheFirstFrameAndUnknownNamesChangeNothing) {
    EXPECT_EQ(shownScreen(), "MainScreen");
    int shown = 0;
    // shownScreen looks only at the current index, so a second canvas left enabled would go
    // unnoticed without this count.
    for (const auto& canvas : menu().menus) shown += canvas->enabled() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    run([&] { menu().setMenuActive("NoSuchScreen"); });
    EXPECT_EQ(shownScreen(), "MainScreen");
}

TEST_F(MenuTest, ADelayedSwitchFiresAfterItsTimeUnlessALaterChoiceOvertookIt) {
    run([&] {
        menu().displayFeedbackText("please set a name for the server...");
        menu().setMenuDelayed("HostScreen", 1.0f);
    });
    // The switch is due at 1.0 s. The checks fall at 0.5 s and 1.05 s, one on each side of it.
    seconds(0.5f);
    EXPECT_EQ(shownScreen(), "FeedBackScreen");
    seconds(0.55f);
    EXPECT_EQ(shownScreen(), "HostScreen");

    // A second message comes before the first return: the first return does nothing.
    run([&] {
        menu().displayFeedbackText("first");
        menu().setMenuDelayed("HostScreen", 1.0f);
    });
    seconds(0.5f);
    run([&] {
        menu().displayFeedbackText("second");
        menu().setMenuDelayed("JoinScreen", 1.0f);
    });
    // Time runs from the first message: its return was due at 1.0 s, the second message came at
    // 0.5 s and its own return is due at 1.5 s. At 1.2 s the second message must still stand, and
    // at 1.6 s JoinScreen must have replaced it.
    seconds(0.7f);
    EXPECT_EQ(shownScreen(), "FeedBackScreen");
    EXPECT_EQ(feedback(), "second");
    seconds(0.4f);
    EXPECT_EQ(shownScreen(), "JoinScreen");
}

TEST_F(MenuTest, TheConnectionBadgeFollowsItsCode) {
    const struct {
        int code;
        const char* text;
        engine::Color color;
        bool playable;
    } cases[] = {
        {3, "Online", {0.0f, 1.0f, 0.0f, 1.0f}, true},
        {2, "Connecting", {1.0f, 0.92156863f, 0.015686275f, 1.0f}, false},
        {1, "Offline", {1.0f, 0.0f, 0.0f, 1.0f}, false},
    };
    for (const auto& c : cases) {
        run([&] { menu().setConnectionStatus(c.code); });
        EXPECT_EQ(device.label("ConnectionStatusText"), c.text);
        EXPECT_EQ(menu().statusImg->color, c.color) << c.text;
        EXPECT_EQ(device.interactable("PlayOnline"), c.playable) << c.text;
        // The overlay is the inverse of the button: it is active exactly when online play is not
        // possible.
        EXPECT_EQ(device.object("NoConnectionOverlay")->activeSelf(), !c.playable) << c.text;
    }
    // The order of the table matters here: Offline is its last row, and that is the text the badge
    // must still carry after these three codes.
    for (int other : {0, 4, -1}) run([&] { menu().setConnectionStatus(other); });
    EXPECT_EQ(device.label("ConnectionStatusText"), "Offline");
}

TEST_F(MenuTest, ShowingTheMainScreenWhileOfflineReturnsToOnlinePlayAndConnects) {
    run([&] { launcher().SetOnlineMode(false); });
    EXPECT_TRUE(run([] { return net::Client::current().offlineMode(); }));
    EXPECT_EQ(device.label("ConnectionStatusText"), "Offline");
    run([&] { menu().setMenuActive("MainScreen"); });
    EXPECT_FALSE(run([] { return net::Client::current().offlineMode(); }));
    EXPECT_TRUE(WorldsManager::online.on(device.device()));
    // Read before another frame is stepped. The region's address is refused, so the attempt soon
    // ends and the badge would no longer say Connecting.
    EXPECT_EQ(device.label("ConnectionStatusText"), "Connecting");
}

TEST_F(MenuTest, TheUnderlayFadesTowardItsAlphaAndRestsShortOfIt) {
    run([&] { menu().setMenuActive("HostScreen"); });
    seconds(3.0f);
    const float alpha = run([] { return engine::Device::current().world().find("BlackUnderlay")->getComponent<engine::Image>()->color.a; });
    // A range is accepted because the fade stops before it reaches its target; 3 seconds, or 180
    // frames, are enough for it to settle.
    EXPECT_GE(alpha, 0.73f);
    EXPECT_LE(alpha, 0.8f);
}

TEST_F(MenuTest, ARefusedUserNameSaysWhyAndKeepsTheStoredOne) {
    run([] { engine::Device::current().prefs().setString(PrefKeys::usernameKey, "Ann"); });
    run([&] {
        // The name differs from the stored one only by a trailing control character, so a version
        // that dropped the character silently would be caught by the refusal expected next.
        launcher().usernameField->setText("Ann\x01");
        EXPECT_FALSE(launcher()._updateUsername());
    });
    EXPECT_EQ(shownScreen(), "FeedBackScreen");
    EXPECT_NE(feedback().find("control characters"), std::string::npos) << feedback();
    EXPECT_EQ(run([] { return engine::Device::current().prefs().getString(PrefKeys::usernameKey); }), "Ann");
    // The field still holds the refused name, and hosting now must leave the client outside any
    // room.
    run([&] { launcher().createServerWithName("room"); });
    EXPECT_FALSE(run([] { return net::Client::current().inRoom(); }));
}

TEST_F(MenuTest, EveryScreenStaysOnTheWindowAtEveryShapeAndEachShownControlHasItsOwnName) {
    // Two worlds listed, so the rows' own controls repeat (the driver reaches them under their row).
    createWorldFiles({"east", "west"});
    const char* panels[] = {"WorldsScreen", "CreateWorldScreen", "SingleWorldsScreen", "SingleCreateWorldScreen"};
    const glm::ivec2 windows[] = {{1920, 1080}, {1280, 720}, {2400, 1080}, {1024, 768}, {3840, 2160}};
    for (const auto& [screenName, index] : menu().menuIndices) {
        run([&] {
            // Chosen before the list is filled, because the listing shows either online or
            // single-player worlds according to this flag.
            WorldsManager::online = screenName != "SinglePlayerScreen";
            worlds().showWorldsScreen(true);
            // All four panels are switched on together, so controls that share a screen are also
            // compared with each other for duplicate names and not just with those of one panel.
            for (const char* p : panels) device.object(p)->setActive(true);
            menu().setMenuActive(screenName);
        });
        for (glm::ivec2 window : windows) {
            run([&] { engine::input().setScreenSize(window.x, window.y); });
            frames(1);  // the scaler fits the canvas, the lists place their rows
            const engine::Rect screen{{0.0f, 0.0f}, glm::vec2(window)};
            std::set<std::string> names;
            // The loop below calls the engine directly and not through run, so this scope keeps
            // the device current until the window has been checked.
            engine::Device::Scope in(device.device());
            for (engine::GameObject* o : device.object("MainMenu")->hierarchy(false)) {
                auto* rect = o->getComponent<engine::RectTransform>();
                auto* canvas = o->getComponentInParent<engine::Canvas>();
                // Objects without a rectangle, and those whose canvas is not shown, are passed
                // over; hidden screens may reuse names or lie anywhere.
                if (!rect || !canvas || !canvas->shown()) continue;
                const std::string where = o->name() + " on " + screenName + " at " + std::to_string(window.x) + "x" +
                                          std::to_string(window.y);
                const engine::Rect r = rect->screenRect();
                // Both corners are pulled in by half a pixel to allow for rounding. At a width of
                // 1920, an edge at 1920.4 is tested as 1919.9 and passes, while one at 1921 is
                // tested as 1920.5 and fails.
                EXPECT_TRUE(screen.contains(r.min + glm::vec2(0.5f)) && screen.contains(r.max() - glm::vec2(0.5f)))
                    << where;
                if (!o->getComponentInParent<worldPanel>()) {
                    EXPECT_TRUE(names.insert(o->name()).second) << "two shown objects named " << where;
                }
            }
            // Guards against an empty pass: if nothing were shown, the checks in the loop above
            // would never run.
            EXPECT_GE(names.size(), 4u) << screenName;
        }
    }
}

TEST_F(MenuTest, BlankNamesSayWhatIsMissingAndReturnToTheirScreen) {
    const struct {
        const char* username;
        const char* roomName;
        bool join;
        const char* feedback;
        const char* returnsTo;
        float after;
    } cases[] = {
        {" ", "room", true, "Please choose an USERNAME", "MainScreen", 2.0f},
        {"", "room", false, "Please choose an USERNAME", "MainScreen", 2.0f},
        {"Ann", "  ", true, "please set the name of the server...", "JoinScreen", 1.0f},
        {"Ann", "", false, "please set a name for the server...", "HostScreen", 1.0f},
    };
    for (const auto& c : cases) {
        run([&] {
            launcher().usernameField->setText(c.username);
            (c.join ? launcher().joinServerField : launcher().createServerField)->setText(c.roomName);
            if (c.join)
                launcher()._joinServer();
            else
                launcher()._createServer();
        });
        EXPECT_EQ(feedback(), c.feedback);
        // Looks 0.1 s before the return is due and then 0.1 s after it: at 1.9 s and 2.1 s for a
        // missing user name, at 0.9 s and 1.1 s for a missing room name.
        seconds(c.after - 0.1f);
        EXPECT_EQ(shownScreen(), "FeedBackScreen") << c.feedback;
        seconds(0.2f);
        EXPECT_EQ(shownScreen(), c.returnsTo) << c.feedback;
    }
}

// The ids of the enabled tags are written one after another in list order and read as one decimal
// number: 3 then 1 gives 31, and 1 then 12 gives 112. With no tag enabled the code is -1. Ten
// nines exceed 2147483647, so there is no code at all rather than a wrapped one.
TEST(ServerTags, TheEnabledIdsAreTheDigitsOfTheCode) {
    const struct {
        std::vector<std::pair<int, bool>> tags;  // id, enabled
        std::optional<std::int32_t> code;
    } cases[] = {
        {{}, -1},
        {{{1, false}, {2, false}}, -1},
        {{{3, true}, {1, true}}, 31},
        {{{1, true}, {12, true}}, 112},
        {{{0, true}, {1, true}}, 1},  // the leading 0 is lost
        {{{9, true}, {9, true}, {9, true}, {9, true}, {9, true}, {9, true}, {9, true}, {9, true}, {9, true}, {9, true}},
         std::nullopt},  // ten digits do not fit
    };
    for (const auto& c : cases) {
        ServerTagsManager tags;
        for (const auto& [id, on] : c.tags) tags.allTags.push_back({"tag", engine::colors::white, id, on});
        EXPECT_EQ(tags.SerializeCurrentTags(), c.code);
    }
}

TEST_F(MenuTest, TenPlayersNeedTheirPerkAndEveryResetLocksItAgain) {
    maxPlayersHandler& limit = *run([] { return maxPlayersHandler::instance->get(); });
    // The selected count is a per-device static, so it has to be dereferenced inside run, while
    // the device is current.
    auto selected = [&] { return run([] { return *maxPlayersHandler::maxPlayersSelected; }); };
    EXPECT_EQ(selected(), 3);
    run([&] { limit.SelectButton(limit.btn_5plr.get()); });
    EXPECT_EQ(selected(), 5);
    // Without the perk the press must change nothing: the choice stays at 5 and the button keeps
    // its locked color.
    run([&] { limit.SelectButton(limit.btn_10plr.get()); });
    EXPECT_EQ(selected(), 5) << "locked";
    EXPECT_EQ(limit.btn_10plr->gameObject().getComponent<engine::Image>()->color, limit.lockedColor);
    run([&] {
        MenuAdsManager::_10players = true;
        limit.SelectButton(limit.btn_10plr.get());
    });
    EXPECT_EQ(selected(), 10);
    EXPECT_EQ(limit.btn_10plr->gameObject().getComponent<engine::Image>()->color, limit.selectedColor);
    // A reset does two things: the choice returns to the default of 3, and the perk is taken away,
    // so ten players must be unlocked again.
    run([&] { limit.ResetHandler(); });
    EXPECT_EQ(selected(), 3);
    EXPECT_FALSE(MenuAdsManager::_10players.on(device.device()));
    for (const char* perk : {"StartKitPerk", "MinimapPerk", "CreativePerk"})
        EXPECT_FALSE(device.interactable(perk)) << perk << " needs an advertisement";
}

TEST_F(MenuTest, TheVersionLabelShowsTheGameVersion) {
    EXPECT_EQ(device.label("VersionText"), "Demo version " + engine::Application::version() + " !");
}

// ---- The preview character ----------------------------------------------------------------------

class PreviewTest : public MenuTest {
protected:
    RotateCharacter& rotate() {
        return *run([] { return engine::Device::current().world().findObjectOfType<RotateCharacter>(); });
    }
    float yaw() {
        return run([&] {
            // Brings the angle into the range around zero, so 350 degrees reads as -10. Otherwise
            // a small turn to one side would look like almost a full circle and the comparisons
            // would fail.
            float y = rotate().charGo->localEulerAngles().y;
            return y > 180.0f ? y - 360.0f : y;
        });
    }
    void touch(int finger, glm::vec2 at) {
        run([&] { engine::input().touchDown(finger, at); });
    }
};

TEST_F(PreviewTest, ADragInsideTurnsTheCharacterAndLettingGoEasesItBack) {
    frames(2);  // the bounds come two frames after the first
    const RotateCharacter& r = rotate();
    // The bounds are fractions of the window. At 1920 by 1080 the left edge is 672 and the limit
    // in y is 810, so the touch at 960, 540 is inside and the one at 100, 540 is not.
    EXPECT_FLOAT_EQ(r.xMin, 0.35f * 1920.0f);
    EXPECT_FLOAT_EQ(r.yMax, 0.75f * 1080.0f);

    touch(1, {100.0f, 540.0f});  // outside the area
    frames(1);
    // The finger moves from 100 to 400, still left of 672, so neither its start nor its end may
    // begin a drag.
    run([&] { engine::input().touchMove(1, {400.0f, 540.0f}); });
    frames(1);
    EXPECT_FALSE(rotate().dragging);
    EXPECT_FLOAT_EQ(yaw(), 0.0f);
    run([&] { engine::input().touchUp(1); });
    frames(2);

    touch(2, {960.0f, 540.0f});
    frames(1);
    EXPECT_TRUE(rotate().dragging);
    run([&] { engine::input().touchMove(2, {900.0f, 540.0f}); });  // 60 px to the left
    frames(1);
    const float turned = yaw();
    // 60 pixels times a frame of 1/60 s times 10 comes to 10 times rotationSpeed, in degrees. A
    // move to the left gives a positive angle.
    EXPECT_NEAR(turned, 60.0f * (1.0f / 60.0f) * 10.0f * rotate().rotationSpeed, 0.01f);
    run([&] { engine::input().touchUp(2); });
    frames(2);  // the lift, then the frame that notices the finger is gone
    EXPECT_FALSE(rotate().dragging);
    const float before = yaw();
    frames(1);
    // Compared with the angle one frame earlier and not with the full turn, because easing may
    // already have begun. An angle of 10 degrees would become 9.
    EXPECT_NEAR(yaw(), before * 0.9f, 0.01f) << "10 % of the remaining angle per frame";
}

TEST_F(PreviewTest, TheBoundsFollowTheWindowSize) {
    frames(2);
    run([] { engine::input().setScreenSize(1000, 500); });
    frames(1);
    // The fractions are applied again to the new size within one frame: 650 for xMax and 50 for
    // yMin.
    EXPECT_FLOAT_EQ(rotate().xMax, 0.65f * 1000.0f);
    EXPECT_FLOAT_EQ(rotate().yMin, 0.1f * 500.0f);
}

TEST_F(PreviewTest, AnEmotePlaysForItsTimeThenAnIdleAndAnEmptyIdleListPlaysNothing) {
    IdleAnimationsHandler& idles =
        *run([] { return engine::Device::current().world().findObjectOfType<IdleAnimationsHandler>(); });
    engine::Animator& animator = *idles.animator;
    auto controller = std::make_shared<engine::AnimatorController>("Preview");
    // The emote's state is named "4" to match the number passed to PlayEmote below; the two idle
    // states match animNames.
    controller->addLayer("Base").states = {{"IdleA", {"a", 1.0f, true}}, {"IdleB", {"b", 1.0f, true}},
                                           {"4", {"wave", 3.0f, false}}};
    run([&] { animator.setRuntimeAnimatorController(controller); });
    idles.animNames = {"IdleA", "IdleB"};
    auto plays = [&] {
        int n = 0;
        // The history can hold other kinds of record, so only Play requests are counted; the
        // comparison adds 0 or 1.
        for (const engine::AnimatorRecord& r : animator.history()) n += r.kind == engine::AnimatorRecord::Kind::Play;
        return n;
    };
    animator.clearHistory();
    run([&] { idles.PlayEmote({4, true, 3.0f}); });
    // The emote lasts 3 seconds. At 2.9 s it is the only Play, and at 3.1 s one idle has been
    // added.
    seconds(2.9f);
    EXPECT_EQ(plays(), 1) << "the emote only";
    seconds(0.2f);
    EXPECT_EQ(plays(), 2) << "an idle follows the emote";
    EXPECT_FALSE(idles.emotePlaying);

    run([&] { idles.PlayEmote({4, false, 0.0f}); });
    // With false and 0 in place of true and 3, the timer is set to 5 seconds.
    EXPECT_FLOAT_EQ(idles.emoteTimer, 5.0f);

    idles.animNames.clear();
    // Cleared by hand because the emote just started would otherwise still count as playing. The 8
    // seconds that follow outlast its 5-second timer as well, so the silence comes from the empty
    // list.
    idles.emotePlaying = false;
    animator.clearHistory();
    seconds(8.0f);
    EXPECT_EQ(plays(), 0);
}

}  // namespace
}  // namespace game_test
