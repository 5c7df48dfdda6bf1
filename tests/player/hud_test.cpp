// The heads-up display on one device: the stat bars, notifications, the open-screen list behind
// uiMode, the blood overlay, hit marker and crosshair, the effect panels, the item drag onto the
// hotbar, the frame-rate readout, and what the hosted world's options switch on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "data/game_settings.h"
#include "data/items/items_database.h"
#include "data/save/save_data.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/driver/driver.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "net/client.h"
#include "player/gameplay_sounds.h"
#include "player/hud.h"
#include "player/inventory.h"
#include "player/player_fixture.h"
#include "support/temp_dir.h"

namespace game_test {
namespace {

using Hud = SoloTest;

// A component of the object of that name; a missing one fails the test.
template <class C>
C& part(GameDevice& d, const std::string& object) {
    // Throws instead of using ASSERT, which needs a void function; there is also no valid
    // reference to return. GoogleTest reports the exception as a failure of the running test.
    engine::GameObject* o = d.object(object);
    C* c = o ? o->getComponent<C>() : nullptr;
    if (!c) throw std::runtime_error("no " + object + " with that component");
    return *c;
}

// Counts parents too: an object that is switched on under a parent that is off reads as false. A
// missing object adds a failure and also reads as false, so the calling test goes on.
bool active(GameDevice& d, const std::string& object) {
    engine::GameObject* o = d.object(object);
    EXPECT_NE(o, nullptr) << object;
    return o && o->activeInHierarchy();
}

TEST_F(Hud, EachStatBarShowsItsOwnStatAsAWholeNumberOutOfAHundred) {
    ASSERT_NE(player, nullptr);
    run([&] {
        // Five different values, so a bar wired to the wrong stat cannot pass by chance.
        player->setHealth(42);
        player->SetHunger(37.0f);
        player->SetThirst(64.0f);
        player->SetInfection(81.0f);
        player->SetArmor(23);
    });
    struct Case {
        const char* bar;
        int value;
    };
    for (const Case& c : {Case{"Health", 42}, Case{"Hunger", 37}, Case{"Thirst", 64}, Case{"Infection", 81},
                          Case{"Armor", 23}}) {
        // Bar and label are found by a shared prefix: "Health" leads to HealthBar and
        // HealthPercentage.
        const std::string bar = std::string(c.bar) + "Bar";
        EXPECT_EQ(part<engine::Slider>(game, bar).value(), static_cast<float>(c.value)) << bar;
        EXPECT_EQ(part<engine::Slider>(game, bar).maxValue(), 100.0f) << bar;
        EXPECT_EQ(game.label(std::string(c.bar) + "Percentage"), std::to_string(c.value)) << bar;
    }

    // With a maximum of 50 the slider's range changes, but the label still shows the raw 7 and not
    // 14, its share in percent.
    run([&] { canvas().updateHealth(7, 50); });
    EXPECT_EQ(part<engine::Slider>(game, "HealthBar").maxValue(), 50.0f);
    EXPECT_EQ(part<engine::Slider>(game, "HealthBar").value(), 7.0f);
    EXPECT_EQ(game.label("HealthPercentage"), "7") << "no sign or percent mark";
}

TEST_F(Hud, ANotificationReplacesTheOneShowingRestartsShowAndPlaysItsSound) {
    engine::NullAudioBackend& audio = *run([] { return engine::nullAudioBackend(); });
    engine::Animator& show = part<engine::Animator>(game, "Notification");
    // Drops whatever sounded while the world was starting, so the counts below hold only the
    // notifications' own sounds.
    audio.clear();

    run([] { PlayerNotifications::instance->get()->AddNotification("Inventory is full!"); });
    EXPECT_EQ(game.label("NotificationText"), "Inventory is full!");
    EXPECT_EQ(show.currentState(0).name, "Show");
    // No frame has run since the call, so the state was entered at once and stands at its very
    // start.
    EXPECT_EQ(show.currentState(0).normalizedTime, 0.0f);
    ASSERT_EQ(audio.played().size(), 1u);
    EXPECT_EQ(audio.played()[0].clip, "notification");
    EXPECT_EQ(audio.played()[0].object, "GameplaySounds");
    EXPECT_TRUE(audio.played()[0].oneShot);

    frames(60);
    EXPECT_EQ(show.currentState(0).name, "Show") << "still showing after a second";
    EXPECT_GT(show.currentState(0).normalizedTime, 0.0f);
    // Added while the first notice is still showing: the text is replaced, not queued, and the
    // sound count goes from one to two.
    run([] { PlayerNotifications::instance->get()->AddNotification("You are starving!"); });
    EXPECT_EQ(game.label("NotificationText"), "You are starving!");
    EXPECT_EQ(show.currentState(0).normalizedTime, 0.0f) << "the animation starts again";
    EXPECT_EQ(audio.played().size(), 2u);

    frames(200);
    // The animator stays in Show after the clip has ended, so a later notification has to restart
    // that state, not merely enter it.
    EXPECT_EQ(show.currentState(0).name, "Show");
    EXPECT_GE(show.currentState(0).normalizedTime, 1.0f) << "played to its end, where the notice has faded out";
    EXPECT_TRUE(game.errors.empty()) << game.errors.front();
}

TEST_F(Hud, UiModeHoldsFromTheFirstOpenScreenUntilTheLastOneCloses) {
    struct Step {
        bool open;
        const char* key;
        bool uiMode;
    };
    // The steps run in order on one display, so each expected value depends on those before it.
    // "menu" is opened twice and closed once, and that single close must end uiMode, which a plain
    // counter of openings would get wrong.
    const Step steps[] = {
        {true, "inventory", true},  {true, "chat", true},   {false, "inventory", true},  // the chat is still open
        {false, "menu", true},                                                           // not listed: recomputed only
        {false, "chat", false},     {true, "menu", true},   {true, "menu", true},         // a key is listed once
        {false, "menu", false},     {true, "creativeScreen", true}, {false, "creativeScreen", false},
    };
    PlayerCanvas& hud = canvas();
    for (const Step& s : steps) {
        run([&] { s.open ? hud.AddActiveScreen(s.key) : hud.RemoveActiveScreen(s.key); });
        EXPECT_EQ(run([] { return PlayerCanvas::uiMode(); }), s.uiMode) << (s.open ? "open " : "close ") << s.key;
    }
}

TEST_F(Hud, AHitFlashesTheOverlayWhichEasesTowardTheLowHealthTintAndThenRests) {
    ASSERT_NE(player, nullptr);
    run([&] { player->takeDamage(75, true); });
    ASSERT_EQ(player->health, 25);
    engine::Image& overlay = part<engine::Image>(game, "BloodOverlay");
    // Read after the damage, so it is the alpha that belongs to 25 health. It has to be above zero
    // for the fade below to end in a lasting tint.
    const float target = canvas().targetBloodAlpha;
    EXPECT_GT(target, 0.0f);
    EXPECT_EQ(overlay.color.a, 1.0f) << "full at once";

    float previous = overlay.color.a;
    int framesToRest = 0;
    // Follows the fade frame by frame down to the 0.06 band around the target. The cap of 5000
    // frames keeps a fade that slows without arriving from hanging the test.
    while (std::fabs(overlay.color.a - target) > 0.06f && framesToRest < 5000) {
        frames(1);
        ++framesToRest;
        ASSERT_LT(overlay.color.a, previous) << "eases down every frame until it rests";
        // The alpha must approach from above and never pass the target on the way.
        ASSERT_GT(overlay.color.a, target);
        previous = overlay.color.a;
    }
    EXPECT_GT(framesToRest, 60) << "a fade, not a jump";
    EXPECT_LT(framesToRest, 5000);
    frames(120);
    // Exact equality is meant: once inside the band the colour is no longer written with ever
    // smaller changes.
    EXPECT_EQ(overlay.color.a, previous) << "within 0.06 of the target nothing changes";
    // Only the alpha takes part in the flash; the red channel stays full.
    EXPECT_EQ(overlay.color.r, 1.0f);
}

TEST_F(Hud, TheHitMarkerShowsForItsTimeAndThenHides) {
    engine::Image& marker = part<engine::Image>(game, "HitMarker");
    EXPECT_FALSE(marker.enabled()) << "hidden from the first frame";
    PlayerCanvas& hud = canvas();
    run([&] {
        // Set by the test so that the frame counts below do not depend on the display's own
        // default.
        hud.hitMarkerShowTime = 0.2f;
        hud.showHitMarker();
    });
    EXPECT_TRUE(marker.enabled());
    // Zero means the timer has just started; -1, checked below, means it is at rest.
    EXPECT_EQ(hud.hitMarkerTimer, 0.0f);
    frames(6);
    EXPECT_TRUE(marker.enabled()) << "0.1 s of 0.2";
    // Sixteen frames in all, about 0.27 s at 60 frames a second, which is past the 0.2 s limit.
    frames(10);
    EXPECT_FALSE(marker.enabled());
    EXPECT_EQ(hud.hitMarkerTimer, -1.0f);

    run([&] { hud.showHitMarker(); });
    EXPECT_TRUE(marker.enabled()) << "shows again after resting";
}

TEST_F(Hud, TheGunsDisplayTakesTheDefaultCrosshairsPlaceAndItsCrosshairEasesPerCall) {
    PlayerCanvas& hud = canvas();
    EXPECT_TRUE(active(game, "DefaultCrosshair"));
    EXPECT_FALSE(active(game, "GunsHUD"));
    std::vector<bool> raised;
    run([&] {
        // Collects what the event reports, so the test can check both the values and how often it
        // is raised.
        hud.OnGunUi.add([&](bool on) { raised.push_back(on); });
        hud.SetGunsHud(true);
        hud.SetAmmo(17);
    });
    EXPECT_FALSE(active(game, "DefaultCrosshair"));
    EXPECT_TRUE(active(game, "GunsHUD"));
    EXPECT_EQ(game.label("AmmoText"), "17");
    EXPECT_EQ(raised, std::vector<bool>{true});

    run([&] { hud.SetCrosshairActive(false); });
    EXPECT_FALSE(active(game, "Crosshair"));
    run([&] { hud.SetCrosshairActive(true); });
    EXPECT_TRUE(active(game, "Crosshair"));

    engine::RectTransform& cross = *hud.crossHair;
    // Both helpers read the crosshair anew at each call, so they show the state after the latest
    // step and not a stored copy.
    auto size = [&] { return run([&] { return cross.size(); }); };
    auto turn = [&] { return run([&] { return cross.localEulerAngles().z; }); };
    // Unaim comes first to make 60 the target size and 10 the target rotation. CrossHairShoot then
    // jumps to 90 without changing that target, which leaves a gap of 30 to ease over.
    run([&] {
        hud.startRotation = {0.0f, 0.0f, 10.0f};
        hud.shootCrosshairSize = {90.0f, 90.0f};
        hud.regularSize = 60.0f;
        hud.Unaim();
        hud.CrossHairShoot();
    });
    EXPECT_EQ(size(), glm::vec2(90.0f, 90.0f));
    EXPECT_NEAR(turn(), 10.0f, 1e-3f);
    run([&] { hud.processCrosshairSize(); });
    // 90 - 30 * 0.02 = 89.4. The step is a share of the remaining gap, so later steps get smaller.
    EXPECT_NEAR(size().x, 90.0f + (60.0f - 90.0f) * 0.02f, 1e-4f) << "2 % of the way";
    EXPECT_NEAR(size().y, size().x, 1e-4f);

    run([&] {
        hud.aimedSize = 30.0f;
        hud.aimedRotation = 50.0f;
        hud.Aim();
    });
    EXPECT_TRUE(hud.isAiming);
    // Size before the next step, so the expected value is worked out from the real starting point:
    // from 89.4 toward 30, one call gives about 88.21.
    const float before = size().x;
    run([&] { hud.processCrosshairSize(); });
    EXPECT_NEAR(size().x, before + (30.0f - before) * 0.02f, 1e-4f);
    // Size and rotation ease at different rates: 2 % for size, but 10 % for rotation, which takes
    // 10 to 14 on its way to 50.
    EXPECT_NEAR(turn(), 10.0f + (50.0f - 10.0f) * 0.1f, 0.05f) << "10 % of the turn";

    run([&] {
        // Puts the size at its target by hand while the rotation is still 36 degrees short of its
        // own. The size alone decides whether a call does any work, so the rotation stays at 14.
        cross.setSize({30.0f, 30.0f});
        hud.processCrosshairSize();
    });
    EXPECT_NEAR(turn(), 14.0f, 0.05f) << "at the target size nothing moves";
    run([&] { hud.Unaim(); });
    EXPECT_FALSE(hud.isAiming);
    // Unaim restores the targets from regularSize and from the z of startRotation, the values set
    // earlier in this test.
    EXPECT_EQ(hud.crosshairTargetSize, 60.0f);
    EXPECT_EQ(hud.crosshairTargetRotation, 10.0f);

    run([&] { hud.SetGunsHud(false); });
    EXPECT_TRUE(active(game, "DefaultCrosshair"));
    EXPECT_FALSE(active(game, "GunsHUD"));
    // One report per SetGunsHud call; ammo, aiming and crosshair changes in between raised
    // nothing.
    EXPECT_EQ(raised, (std::vector<bool>{true, false}));
}

TEST_F(Hud, TheInteractPromptShowsItsTextAndEmptiesWhenHidden) {
    engine::Text& prompt = part<engine::Text>(game, "InteractText");
    EXPECT_FALSE(prompt.enabled()) << "hidden from the first frame";
    run([] { PlayerCanvas::instance->get()->updateInteractDisplay("Pick up Bandage"); });
    EXPECT_TRUE(prompt.enabled());
    EXPECT_EQ(prompt.text(), "Pick up Bandage");
    run([] { PlayerCanvas::instance->get()->hideInteractDisplay(); });
    EXPECT_FALSE(prompt.enabled());
    // The old text is cleared as well as hidden, so nothing stale can be read from a prompt that
    // is off.
    EXPECT_EQ(prompt.text(), "");
}

TEST_F(Hud, EveryEffectHasAHiddenIconAndInfoBoxFilledFromItsEntry) {
    PlayerCanvas& hud = canvas();
    ASSERT_EQ(hud.allEffects.size(), 8u) << "one entry per effect type";
    // Entry n must hold type n, because callers index allEffects with the enum value, as the last
    // check of this test does with fever.
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(static_cast<int>(hud.allEffects[static_cast<std::size_t>(type)].type), type);
    // The parent may hold nothing besides the boxes, so a template left among its children would
    // be counted and fail here.
    EXPECT_EQ(hud.effectsDetailedParent->transform().childCount(), hud.allEffects.size());
    for (const effect& e : hud.allEffects) {
        const std::string what = e.title;
        ASSERT_TRUE(e.panel && e.detailedPanel) << what;
        EXPECT_FALSE(e.panel->activeSelf()) << what;
        EXPECT_FALSE(e.detailedPanel->activeSelf()) << what;
        EXPECT_EQ(e.panel->transform().parent(), &hud.effectsParent->transform()) << what;
        // The icon's Image is expected on the panel's first child and not on the panel itself, so
        // the order of the children matters.
        const auto* icon = e.panel->transform().child(0).gameObject().getComponent<engine::Image>();
        ASSERT_NE(icon, nullptr) << what;
        EXPECT_EQ(icon->sprite, e.effectImage) << what;
        EXPECT_EQ(icon->color, e.color) << what;
        const auto* box = e.detailedPanel->getComponent<EffectBox>();
        ASSERT_NE(box, nullptr) << what;
        EXPECT_EQ(box->title->text(), e.title);
        EXPECT_EQ(box->description->text(), e.description) << what;
        EXPECT_EQ(box->icon->sprite, e.effectImage) << what;
        EXPECT_FALSE(e.title.empty() || e.description.empty() || e.effectImage.empty()) << what;
        // The flag and the number have to agree: an effect with no duration carries 0 or less.
        EXPECT_EQ(e.hasDuration, e.duration > 0) << what;
    }

    // Switching one effect on must show both its icon and its box and leave the other seven pairs
    // hidden.
    run([&] { hud.SetEffect(EffectType::fever, true); });
    for (const effect& e : hud.allEffects) {
        const bool on = e.type == EffectType::fever;
        EXPECT_EQ(e.panel->activeSelf(), on) << e.title;
        EXPECT_EQ(e.detailedPanel->activeSelf(), on) << e.title;
    }
    // 99 lies outside the eight types, 0 to 7, so this also covers a number that would run past
    // the list if it were used as an index.
    run([&] { hud.SetEffect(static_cast<EffectType>(99), true); });
    EXPECT_TRUE(hud.effectShown(EffectType::fever)) << "an unknown type changes nothing";
    run([&] { hud.SetEffect(EffectType::fever, false); });
    EXPECT_FALSE(hud.effectShown(EffectType::fever));
    EXPECT_FALSE(hud.allEffects[static_cast<int>(EffectType::fever)].detailedPanel->activeSelf());
}

// Drags through the device's pointer: a press on an inventory slot, then what the pointer does.
class ItemDrag : public Hud {
protected:
    // Opens the inventory, since a press starts no drag while it is closed, and makes a real item
    // instance for the slot to report.
    ItemDrag() {
        run([&] {
            InventoryManager::instance->get()->setInventoryActive(true);
            item = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("bandage"));
        });
    }

    // The pointer moves to `at`; the next frame sees it there.
    void point(glm::vec2 at) {
        run([&] { engine::input().setMousePosition(at); });
    }
    // Looks the object up at each call, so the centre reflects the layout as it stands at that
    // moment.
    glm::vec2 centreOf(const std::string& object) {
        return run([&] { return part<engine::RectTransform>(game, object).screenCenter(); });
    }
    // The pointer goes down at `at`, and the slot reports its press.
    void press(glm::vec2 at) {
        // The order matters: position and button are set, a frame runs so that the input takes
        // them up, and only then is the display told of the slot's press, as a slot would do it.
        run([&] {
            engine::input().setMousePosition(at);
            engine::input().mouseButtonDown(0);
        });
        frames(1);
        run([&] { canvas().ItemSlotPressed(item); });
    }
    void release() {
        run([] { engine::input().mouseButtonUp(0); });
        // The display learns of the release in this frame; before it has run, a drag would still
        // be under way.
        frames(1);
    }
    HotbarScript& slot(int n) { return part<HotbarScript>(game, "HotbarSlot" + std::to_string(n)); }

    // Shared ownership lets the tests check that the hotbar holds this very instance and not an
    // equal one.
    std::shared_ptr<ItemInstance> item;
    const glm::vec2 inventorySlot{700.0f, 600.0f};
};

TEST_F(ItemDrag, HeldStillItBecomesADragThatPutsTheItemOnTheHotbarSlotItIsReleasedOver) {
    PlayerCanvas& hud = canvas();
    // A quarter of a second is 15 frames at 60 a second, so the wait is still running after the
    // first ten frames and over after the next ten.
    hud.itemDragWait = 0.25f;
    press(inventorySlot);
    frames(10);
    EXPECT_TRUE(hud.dragPending);
    EXPECT_FALSE(hud.isDragging);
    EXPECT_FALSE(active(game, "ItemDrag"));
    frames(10);
    EXPECT_FALSE(hud.dragPending);
    ASSERT_TRUE(hud.isDragging) << "held for 0.33 s of 0.25";
    EXPECT_TRUE(active(game, "ItemDrag"));
    EXPECT_EQ(part<engine::Image>(game, "ItemDrag").sprite, item->item->icon);
    EXPECT_EQ(part<engine::Animator>(game, "ItemDrag").currentState(0).name, "ItemPop");
    // The dragged icon appears under the pointer at once, before the pointer has moved at all.
    EXPECT_EQ(run([&] { return hud.itemDrag->position(); }), inventorySlot);

    const glm::vec2 target = centreOf("HotbarSlot2");
    // A stop halfway, off the start and off the target, shows that the icon is moved every frame
    // and not only at the drop.
    point((inventorySlot + target) * 0.5f);
    frames(1);
    EXPECT_EQ(run([&] { return hud.itemDrag->position(); }), (inventorySlot + target) * 0.5f) << "follows the pointer";
    point(target);
    // This frame lets the pointer arrive over the slot before the button goes up.
    frames(1);
    release();
    EXPECT_FALSE(hud.isDragging);
    EXPECT_FALSE(active(game, "ItemDrag"));
    // Compares pointers: the slot gets the pressed instance itself.
    EXPECT_EQ(slot(2).item, item);
    EXPECT_EQ(slot(2).icon->sprite, item->item->icon);
    for (int other : {1, 3, 4, 5}) EXPECT_EQ(slot(other).item, nullptr) << other;
    EXPECT_TRUE(game.errors.empty()) << game.errors.front();
}

TEST_F(ItemDrag, APressReleasedEarlyOrJumpingAwayStartsNoDragAndADropOnNoSlotPutsNothingAnywhere) {
    PlayerCanvas& hud = canvas();
    hud.itemDragWait = 0.25f;
    struct Case {
        const char* what;
        int holdFrames;
        glm::vec2 moveBy;  // in the first frame after the press
        bool dragStarts;
    };
    // The wait is 15 frames, so a hold of 5 ends too soon and a hold of 30 lasts twice as long.
    // The two moves fix the limit for a jump in one frame somewhere from 10 up to 20 pixels.
    const Case cases[] = {
        {"released before the wait", 5, {0.0f, 0.0f}, false},
        {"moved 20 pixels in one frame", 30, {20.0f, 0.0f}, false},
        {"moved 10 pixels in one frame", 30, {10.0f, 0.0f}, true},
        {"held still", 30, {0.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        press(inventorySlot);
        // press has already run its own frame, so the whole move falls into the first frame of the
        // hold.
        point(inventorySlot + c.moveBy);
        frames(c.holdFrames);
        EXPECT_EQ(hud.isDragging, c.dragStarts) << c.what;
        // Each case must leave the display fully reset, because the next one starts on the same
        // canvas.
        release();
        EXPECT_FALSE(hud.dragPending) << c.what;
        EXPECT_FALSE(hud.isDragging) << c.what;
        EXPECT_FALSE(active(game, "ItemDrag")) << c.what;
        // The two cases that do start a drag let go away from the hotbar, so the item must not
        // land on any slot.
        for (int n = 1; n <= 5; ++n) EXPECT_EQ(slot(n).item, nullptr) << c.what << ": slot " << n;
    }

    run([] { InventoryManager::instance->get()->setInventoryActive(false); });
    // The button goes down just as before; only the closed inventory makes the difference.
    press(inventorySlot);
    EXPECT_FALSE(hud.dragPending) << "no drag while the inventory is closed";
}

TEST_F(Hud, TheDriverReadsTheSpawnedCharactersStatsAndReachesTheGameMenu) {
    ASSERT_NE(player, nullptr);
    run([&] {
        // Only health and thirst are changed. The other expected numbers are the values a new
        // character starts with: 100 hunger, 100 infection and 0 armor.
        player->takeDamage(30, true);
        player->SetThirst(48.0f);
    });
    engine::Driver driver(game.device());
    struct Case {
        const char* control;
        const char* text;
    };
    for (const Case& c : {Case{"HealthPercentage", "70"}, Case{"HungerPercentage", "100"},
                          Case{"ThirstPercentage", "48"}, Case{"InfectionPercentage", "100"},
                          Case{"ArmorPercentage", "0"}, Case{"ServerNameText", "Playing on solo server"}}) {
        std::string text;
        ASSERT_TRUE(driver.readText(c.control, text)) << c.control;
        EXPECT_EQ(text, c.text) << c.control;
    }
    // Starts as true, so a call that reported success without writing its answer would fail the
    // next check.
    bool shown = true;
    ASSERT_TRUE(driver.isShown("StartScreen", shown));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(driver.press("SaveButton")) << "nothing covers the game menu";
}

// Every element shown on the display, with its object.
std::vector<std::pair<engine::GameObject*, engine::Rect>> shownElements(GameDevice& d) {
    // Walks both canvases and keeps objects that have a rectangle and lie under a canvas that is
    // shown. The rectangles are screen positions at the time of the call, so the list has to be
    // taken again after a window change.
    return d.run([&] {
        std::vector<std::pair<engine::GameObject*, engine::Rect>> out;
        for (const char* root : {"PlayerCanvas", "MinimapCanvas"})
            for (engine::GameObject* o : d.object(root)->hierarchy(false)) {
                auto* rect = o->getComponent<engine::RectTransform>();
                auto* canvas = o->getComponentInParent<engine::Canvas>();
                if (rect && canvas && canvas->shown()) out.emplace_back(o, rect->screenRect());
            }
        return out;
    });
}

TEST_F(Hud, TheLayoutStaysOnScreenAtEveryWindowShapeAndEachShownControlHasItsOwnName) {
    // Switches on everything that may share the screen, so the fullest layout is the one measured.
    run([] {
        PlayerCanvas& hud = *PlayerCanvas::instance->get();
        hud.SetGunsHud(true);
        hud.SetMinimap(true);
        hud.updateInteractDisplay("Pick up");
        for (const effect& e : hud.allEffects) hud.SetEffect(e.type, true);
        hud.startScreen->setActive(true);
    });
    // Holds the root object of each effect's icon and box, which insideCopy looks for among an
    // object's parents.
    std::set<const engine::GameObject*> copies;
    for (const effect& e : canvas().allEffects) copies.insert({e.panel.get(), e.detailedPanel.get()});
    auto insideCopy = [&](const engine::GameObject* o) {
        // The walk begins at the parent, so a copy's root does not count as inside itself: its own
        // name and place are still checked, and only its parts are skipped.
        for (const engine::GameObject* p = o->parentObject(); p; p = p->parentObject())
            if (copies.contains(p)) return true;
        return false;
    };
    // Wide, very wide and nearly square shapes, with 16:9 at three sizes, so both scaling and a
    // change of proportions are covered.
    const glm::ivec2 windows[] = {{1920, 1080}, {1280, 720}, {2400, 1080}, {1024, 768}, {3840, 2160}};
    for (glm::ivec2 window : windows) {
        run([&] { engine::input().setScreenSize(window.x, window.y); });
        frames(1);  // the scaler fits the canvas, the layout groups place their rows
        const engine::Rect screen{{0.0f, 0.0f}, glm::vec2(window)};
        // Fresh for each window, because the same objects come back with the same names every
        // time.
        std::set<std::string> names;
        for (const auto& [object, rect] : shownElements(game)) {
            const std::string where = object->name() + " at " + std::to_string(window.x) + "x" + std::to_string(window.y);
            // The parts of an effect's icon and box keep their template's names: the driver reaches
            // them under the copy, whose name is its own.
            if (insideCopy(object)) continue;
            EXPECT_TRUE(names.insert(object->name()).second) << "two shown objects named " << where;
            // Pulling both corners in by half a pixel allows for rounding at the edges: an element
            // that ends at 1920 is tested at 1919.5.
            EXPECT_TRUE(screen.contains(rect.min + glm::vec2(0.5f)) && screen.contains(rect.max() - glm::vec2(0.5f)))
                << where << ": " << rect.min.x << "," << rect.min.y << " size " << rect.size.x << "," << rect.size.y;
        }
        // Guards against a pass on an empty list, which would satisfy every check in the loop.
        EXPECT_GT(names.size(), 40u);
    }
    engine::Driver driver(game.device());
    std::string title;
    // Several boxes have a part called Title, so the control is addressed together with the copy
    // it belongs to.
    ASSERT_TRUE(driver.readText({"Title", "EffectDetail_fever"}, title));
    EXPECT_EQ(title, "Fever");
}

TEST_F(Hud, TheServerTextsNameTheRoomAndTheIsland) {
    EXPECT_EQ(game.label("ServerNameText"), "Playing on solo server");
    EXPECT_EQ(game.label("MapNameText"), "on Korvalis");
}

class MarkupRoom : public SoloTest {
protected:
    // The name mixes a closed colour tag with a bold tag that is never closed, so both kinds have
    // to come through as plain characters.
    MarkupRoom() : SoloTest({}, "<color=red>Bob</color>'s <b>place") {}
};

TEST_F(MarkupRoom, TheRoomNameIsShownAsTypedNeverAsMarkup) {
    // plainText must still contain the tags. If they had been taken as markup, they would be
    // missing from it.
    EXPECT_EQ(part<engine::Text>(game, "ServerNameText").plainText(),
              "Playing on <color=red>Bob</color>'s <b>place server");
}

TEST_F(Hud, WithoutTheWorldsOptionsTheMinimapFollowsTheDisplayAndCreativeScreensStayHidden) {
    auto& minimap = part<MinimapScript>(game, "MinimapCanvas");
    EXPECT_FALSE(minimap.active);
    // Three things have to agree: the script's flag, the canvas and the camera. Each is checked,
    // since any one could be left behind.
    EXPECT_FALSE(part<engine::Canvas>(game, "MinimapCanvas").enabled());
    EXPECT_FALSE(active(game, "MinimapCamera"));
    EXPECT_FALSE(active(game, "CreativeModeScreens"));
    run([] { PlayerCanvas::instance->get()->SetMinimap(true); });
    EXPECT_TRUE(part<engine::Canvas>(game, "MinimapCanvas").enabled());
    EXPECT_TRUE(active(game, "MinimapCamera"));
    run([] { PlayerCanvas::instance->get()->SetMinimap(false); });
    EXPECT_FALSE(minimap.active);
    EXPECT_FALSE(active(game, "MinimapCamera"));
}

class PerkWorld : public SoloTest {
protected:
    // Static, because it is called to build the base class's argument, before the object itself
    // exists.
    static ServerSaveData perks() {
        ServerSaveData s;
        s.permanentMinimap = true;
        s.creativeMode = true;
        return s;
    }
    PerkWorld() : SoloTest(perks()) {}
};

TEST_F(PerkWorld, APermanentMinimapStaysOnAndACreativeWorldOffersItsScreens) {
    EXPECT_TRUE(part<MinimapScript>(game, "MinimapCanvas").active);
    EXPECT_TRUE(part<engine::Canvas>(game, "MinimapCanvas").enabled());
    EXPECT_TRUE(active(game, "MinimapCamera"));
    // This same call switches the minimap off in a world without the perk, so the perk alone makes
    // it stay.
    run([] { PlayerCanvas::instance->get()->SetMinimap(false); });
    EXPECT_TRUE(part<MinimapScript>(game, "MinimapCanvas").active) << "losing the map item keeps a permanent minimap";
    EXPECT_TRUE(active(game, "CreativeModeScreens"));
}

// A display in a bare world: no scene around it, only what a test puts there.
class BareCanvas : public ::testing::Test {
protected:
    // Log output to stderr is turned off, so expected messages do not clutter the test run.
    BareCanvas() : device({.dataDir = dir.path(), .name = "bare"}) { device.log().echoToStderr = false; }

    // A display with only its frame-rate readout, woken as a scene wakes it: once it is set up.
    PlayerCanvas& make() {
        // Makes this device the current one, which calls without a device argument, such as
        // PlayerCanvas::uiMode(), rely on. It lasts only until make returns, so a test needs a
        // Scope of its own.
        engine::Device::Scope in(device);
        engine::World& world = device.world();
        // The batch holds the wake back until endBatch. Without it the canvas would wake at
        // addComponent, before fpsCounter is assigned.
        world.beginBatch();
        engine::GameObject& readout = world.createObject("FpsCounter");
        auto& canvas = world.createObject("Canvas").addComponent<PlayerCanvas>();
        canvas.fpsCounter = &readout;
        world.endBatch();
        return canvas;
    }

    // Declared ahead of device because the device's data directory comes from it. Members are
    // destroyed in reverse, so the device is gone before the directory is.
    testing_support::TempDir dir;
    engine::Device device;
};

TEST_F(BareCanvas, ScreenKeysBeforeTheFirstFrameAreIgnored) {
    PlayerCanvas& canvas = make();
    engine::Device::Scope in(device);
    canvas.AddActiveScreen("inventory");
    EXPECT_FALSE(PlayerCanvas::uiMode());
    // Removing a key must also do no harm while there is no list yet.
    canvas.RemoveActiveScreen("inventory");
    device.step(1.0f / 60.0f);
    EXPECT_FALSE(PlayerCanvas::uiMode()) << "the key added before the list existed was not kept";
    canvas.AddActiveScreen("inventory");
    EXPECT_TRUE(PlayerCanvas::uiMode());
}

TEST_F(BareCanvas, InASceneWithoutAMinimapTheMinimapIsSkippedWithOrWithoutThePermanentPerk) {
    {
        // An offline room makes this client the master without any server. The block ends this
        // Scope before the loop opens its own.
        engine::Device::Scope in(device);
        net::Client::current().setOfflineMode(true);
        ASSERT_TRUE(net::Client::current().createRoom("solo"));
        ASSERT_TRUE(net::Client::current().isMasterClient());
    }
    for (bool permanent : {true, false}) {
        engine::Device::Scope in(device);
        // Set before make(), since the canvas reads it on waking.
        SaveData::current().serverData.permanentMinimap = permanent;
        PlayerCanvas& canvas = make();  // wakes: a permanent minimap is switched on here
        device.step(1.0f / 60.0f);
        canvas.SetMinimap(true);
        canvas.SetMinimap(false);
        // Neither waking nor the two calls may fill in a minimap that the scene does not have.
        EXPECT_FALSE(canvas.minimap) << permanent;
    }
}

TEST_F(BareCanvas, TheFrameRateReadoutShowsExactlyWithTheSetting) {
    for (bool on : {false, true}) {
        engine::Device::Scope in(device);
        // Set before the canvas exists, and no frame is stepped afterwards, so the wake alone has
        // to apply it.
        GameSettings::displayFps = on;
        PlayerCanvas& canvas = make();
        EXPECT_EQ(canvas.fpsCounter->activeSelf(), on);
    }
}

TEST_F(BareCanvas, TheFrameRateIsRefreshedEveryIntervalAndAnUnbelievableRateReadsSixty) {
    engine::Device::Scope in(device);
    engine::GameObject& o = device.world().createObject("FpsCounter");
    auto& counter = o.addComponent<fpsCounter>();
    counter._fpsText = &o.addComponent<engine::Text>();
    // The readout changes on every fourth frame, which is why each case takes three silent steps
    // and then one that counts.
    counter.frameIntervalUpdate = 4;
    struct Case {
        float frameTime;
        const char* shown;
    };
    // One divided by the frame time gives 50, 1000 and 32. The rate of 1000 is taken as
    // unbelievable and shown as 60.
    for (const Case& c : {Case{0.02f, "FPS: 50"}, Case{0.001f, "FPS: 60"}, Case{1.0f / 32.0f, "FPS: 32"}}) {
        // Emptied so that text left by the case before cannot pass as a refresh. Four steps per
        // case also mean that each begins on a new interval.
        counter._fpsText->setText("");
        for (int i = 0; i < 3; ++i) device.step(c.frameTime);
        EXPECT_EQ(counter._fpsText->text(), "") << "not yet refreshed at " << c.frameTime;
        device.step(c.frameTime);
        EXPECT_EQ(counter._fpsText->text(), c.shown) << c.frameTime;
    }
}

TEST_F(BareCanvas, EachItemKindGetsItsPickUpEquipAndWearSound) {
    engine::Device::Scope in(device);
    GameplaySoundsManager& sounds = device.world().createObject("Sounds").addComponent<GameplaySoundsManager>();
    // Each clip is named after the field it goes into, so a wrong choice shows up by name in the
    // failure.
    auto clip = [](const char* name) { return engine::AudioClip::make(name, 0.1f); };
    sounds.pick_default = clip("pick_default");
    sounds.pick_gun = clip("pick_gun");
    sounds.pick_map = clip("pick_map");
    sounds.equip_default = clip("equip_default");
    sounds.equip_gun = clip("equip_gun");
    sounds.equip_map = clip("equip_map");
    sounds.cloth_default = clip("cloth_default");
    sounds.cloth_vest = clip("cloth_vest");
    sounds.cloth_bp = clip("cloth_bp");

    const GunItem gun;
    const MapItem map;
    const MeleeItem knife;
    // Clothing has no pick-up or equip sound of its own and falls back to the defaults, as do the
    // knife and a null item.
    const ClothingItem anyClothing;
    struct Case {
        const Item* item;
        const char* pick;
        const char* equip;
    };
    for (const Case& c : {Case{&gun, "pick_gun", "equip_gun"}, Case{&map, "pick_map", "equip_map"},
                          Case{&knife, "pick_default", "equip_default"},
                          Case{&anyClothing, "pick_default", "equip_default"},
                          Case{nullptr, "pick_default", "equip_default"}}) {
        EXPECT_EQ(sounds.GetPickupAudio(c.item)->name, c.pick);
        EXPECT_EQ(sounds.GetEquipAudio(c.item)->name, c.equip);
    }
    auto wearing = [](ClothingType type) {
        ClothingItem item;
        item.type = type;
        return item;
    };
    struct Wear {
        ClothingType type;
        const char* clip;
    };
    // Only backpack and vest have their own wear sound; top and head stand for the types that
    // share the default.
    for (const Wear& w : {Wear{ClothingType::backpack, "cloth_bp"}, Wear{ClothingType::vest, "cloth_vest"},
                          Wear{ClothingType::top, "cloth_default"}, Wear{ClothingType::head, "cloth_default"}}) {
        const ClothingItem item = wearing(w.type);
        EXPECT_EQ(sounds.GetWearAudio(&item)->name, w.clip) << static_cast<int>(w.type);
    }
    EXPECT_EQ(sounds.GetWearAudio(nullptr)->name, "cloth_default");
}

TEST_F(Hud, EveryGameplaySoundIsSetAndPlaysOnceOnTheManagersSource) {
    GameplaySoundsManager& sounds = part<GameplaySoundsManager>(game, "GameplaySounds");
    const GameplaySoundsManager::Clip* all[] = {
        &sounds.pick_default, &sounds.pick_gun,   &sounds.pick_map,  &sounds.equip_default, &sounds.equip_gun,
        &sounds.equip_map,    &sounds.cloth_default, &sounds.cloth_vest, &sounds.cloth_bp, &sounds.jumpStart,
        &sounds.jumpEnd,      &sounds.dropSound,  &sounds.craftSound, &sounds.aimSound};
    std::vector<std::string> names;
    for (const auto* c : all) {
        // Stops the test at an unset clip, because the lines below read through the pointer.
        ASSERT_TRUE(*c);
        EXPECT_GT((*c)->length, 0.0f) << (*c)->name;
        names.push_back((*c)->name);
    }
    std::sort(names.begin(), names.end());
    // unique finds only neighbouring repeats, hence the sort. It returns the old end when there
    // are none, so two fields sharing one clip name would fail here.
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "every clip its own sound";

    engine::NullAudioBackend& audio = *run([] { return engine::nullAudioBackend(); });
    audio.clear();
    run([&] {
        sounds.PlayUniversal(sounds.craftSound);
        // Played after a real clip, so a count of one shows that the null call was ignored and did
        // not repeat the last sound.
        sounds.PlayUniversal(nullptr);
    });
    ASSERT_EQ(audio.played().size(), 1u) << "an unset clip plays nothing";
    EXPECT_EQ(audio.played()[0].clip, "craftSound");
    EXPECT_TRUE(audio.played()[0].oneShot);
}

}  // namespace
}  // namespace game_test
