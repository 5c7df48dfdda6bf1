// The room browser and the server tags on the in-process room service: what the list shows of other
// hosts' rooms (their names, counts and tags are outside input), joining from a row, and the tags
// and player limit a host gives its room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/prefabs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "multiplayer/game_launcher.h"
#include "multiplayer/menu_options.h"
#include "multiplayer/server_list.h"
#include "scenarios/menu_driver.h"

namespace game_test {
namespace {

using engine::Control;

// These tests put rooms on the in-process service, or hand room entries straight to ServerList,
// and then read the rows another device's menu shows. openRoom gives each room a host device of
// its own, props builds the lobby properties under the keys "v" and "t", and chips reads a row's
// tags back as texts. Nothing arrives until the devices and the service are stepped, so a pump or
// one of the menu's waits stands between a change and its check. The rules test at the end needs
// no room: it drives ServerTagsManager and its grid on a lone device.
class RoomBrowserTest : public MainMenuRoomTest {
protected:
    // A room of its own device, which stays in it.
    void openRoom(const std::string& name, std::uint8_t maxPlayers, net::Properties properties) {
        GameDevice& d = add("host of " + name);
        d.run([] { net::Client::current().setGameVersion(engine::Application::version()); });  // as the menu does
        // Connecting completes while the room service is stepped, so the pump has to come before
        // createRoom. A failed ASSERT returns from openRoom alone; the calling test carries on
        // without that room.
        ASSERT_TRUE(d.client().connectUsingSettings());
        pump();
        net::RoomOptions options;
        options.maxPlayers = maxPlayers;
        options.customRoomProperties = std::move(properties);
        // These keys are the ones the lobby passes on, which lets a row judge version and tags
        // before anyone joins.
        options.customRoomPropertiesForLobby = {"v", "t"};
        ASSERT_TRUE(d.run([&] { return net::Client::current().createRoom(name, options); }));
        pump();
    }
    static net::Properties props(engine::Value v, engine::Value t = engine::Value()) {
        net::Properties p;
        // An empty value leaves its key out altogether: props(ours()) describes a room with a
        // version and no "t" at all, which is a different case from a "t" of the wrong type.
        if (!v.isNone()) p["v"] = std::move(v);
        if (!t.isNone()) p["t"] = std::move(t);
        return p;
    }
    static engine::Value ours() { return engine::Value(engine::Application::version()); }

    // The texts of the chips of a room's row, in order.
    std::vector<std::string> chips(GameDevice& d, const std::string& room) {
        std::vector<std::string> texts;
        d.run([&] {
            engine::GameObject* row = d.object("Server " + room);
            // A missing row and a row without chips both give an empty list here, so a test that
            // expects no chips must also check that the row exists.
            engine::Transform* tags = row ? row->transform().find("RoomTags") : nullptr;
            if (!tags) return;
            for (engine::Transform* chip : tags->children())
                if (auto* t = chip->find("TagText")) texts.push_back(t->gameObject().getComponent<engine::Text>()->text());
        });
        return texts;
    }
};

// Of the eight rooms, three fail the version check and get no row. The other five get one,
// whatever their tags hold.
TEST_F(RoomBrowserTest, TheListShowsTheRoomsOfThisVersionWithTheirCountsAndTagsWhateverTheirHostsSend) {
    openRoom("Ann's <b>island</b>", 5, props(ours(), engine::Value(std::int32_t{31})));
    // The host fills the single place itself, so this room is listed as 1 of 1.
    openRoom("full", 1, props(ours(), engine::Value(std::int32_t{2})));
    openRoom("old", 5, props(engine::Value("0.0.1")));
    openRoom("no version", 5, {});
    // The version must match in type as well as in value; a number is treated like a foreign
    // version.
    openRoom("version as number", 5, props(engine::Value(std::int32_t{1})));
    openRoom("tags as text", 5, props(ours(), engine::Value("13")));
    openRoom("negative tags", 5, props(ours(), engine::Value(std::int32_t{-13})));
    openRoom("unknown tag", 5, props(ours(), engine::Value(std::int32_t{72})));

    GameDevice& c = add("bob");
    Menu& menu = menuOf(c);
    ASSERT_TRUE(menu.goOnline("Bob"));
    ASSERT_TRUE(menu.press("Join"));
    // The button has the same name in all the rows, so the control is given together with the name
    // of the row that holds it.
    const engine::Status listed = menu.waitShown(Control("JoinServerButton", "Server Ann's <b>island</b>"));
    ASSERT_TRUE(listed) << listed.error();

    // This reads the label's raw text, while the driver's text below gives what a player sees.
    // Both "<" of the name are wrapped in noparse, so a host's markup shows as plain characters
    // and cannot style the list.
    EXPECT_EQ(c.run([&] { return c.object("Server Ann's <b>island</b>")->transform().find("ServerNameBox/ServerNameText")
                                   ->gameObject().getComponent<engine::Text>()->text(); }),
              "Ann's <noparse><</noparse>b>island<noparse><</noparse>/b>")
        << "the name is escaped";
    EXPECT_EQ(menu.text(Control("ServerNameText", "Server Ann's <b>island</b>")), "Ann's <b>island</b>");
    EXPECT_EQ(menu.text(Control("PlayersText", "Server Ann's <b>island</b>")), "1/5");
    EXPECT_EQ(chips(c, "Ann's <b>island</b>"), (std::vector<std::string>{"Roleplay", "PvP"})) << "31: tag 3, then 1";

    // Starts as true so that the check below can pass only if isShown really wrote false.
    bool shown = true;
    ASSERT_TRUE(menu.drive().isShown(Control("JoinServerButton", "Server full"), shown));
    EXPECT_FALSE(shown) << "a full room cannot be joined";
    EXPECT_EQ(chips(c, "full"), (std::vector<std::string>{"PvE"}));
    for (const char* other : {"old", "no version", "version as number"})
        EXPECT_EQ(c.object(std::string("Server ") + other), nullptr) << other;
    // Tags of the wrong type or sign cost a room its chips, not its row. The row is checked first
    // because chips() is empty for a missing row too.
    for (const char* bad : {"tags as text", "negative tags"}) {
        EXPECT_NE(c.object(std::string("Server ") + bad), nullptr) << bad;
        EXPECT_TRUE(chips(c, bad).empty()) << bad;
    }
    // The code 72 is read digit by digit: 7 belongs to no tag and falls back to the first one,
    // PvP, and 2 is PvE.
    EXPECT_EQ(chips(c, "unknown tag"), (std::vector<std::string>{"PvP", "PvE"})) << "a digit of no tag shows the first";

    // Five rows, 100 high with 20 between.
    EXPECT_EQ(c.object("ServerList")->getComponent<engine::RectTransform>()->sizeDelta.y, 5 * 120.0f);
    expectNoErrors();
}

TEST_F(RoomBrowserTest, AnEmptyRoomsRowRemovesItselfAndTakesNoHeight) {
    GameDevice& c = add("bob");
    Menu& menu = menuOf(c);
    ASSERT_TRUE(menu.goOnline("Bob"));
    ServerList* list = c.run([&] { return c.object("ServerList") ? c.device().world().findObjectOfType<ServerList>() : nullptr; });
    ASSERT_NE(list, nullptr);
    // Both entries carry the right version and differ in their player count, so the count alone
    // decides that this row goes. Calling the list directly allows entries with no players in
    // them.
    net::RoomInfo empty{.name = "empty", .playerCount = 0, .maxPlayers = 5, .customProperties = props(ours())};
    net::RoomInfo one{.name = "one", .playerCount = 1, .maxPlayers = 5, .customProperties = props(ours())};
    c.run([&] { list->UpdateCachedRoomList({empty, one}); });
    // The row takes itself out while the frame runs, so the row count and the height are right
    // only after this step.
    pump(1);
    EXPECT_EQ(list->rowCount(), 1u);
    EXPECT_EQ(c.object("ServerList")->getComponent<engine::RectTransform>()->sizeDelta.y, 120.0f);
    EXPECT_EQ(c.object("Server empty"), nullptr);
    // A room marked removed leaves the list with the next update.
    one.removedFromList = true;
    c.run([&] { list->UpdateCachedRoomList({one}); });
    pump(1);
    EXPECT_EQ(list->rowCount(), 0u);
    EXPECT_EQ(c.object("Server one"), nullptr);
}

TEST_F(RoomBrowserTest, UpdatesKeepTheRowsOfListedRoomsAndChangeOnlyWhatDiffers) {
    // The rooms in this test exist only as entries passed to the list; no host stands behind them,
    // so nothing but update() is meant to change the rows.
    GameDevice& c = add("bob");
    Menu& menu = menuOf(c);
    ASSERT_TRUE(menu.goOnline("Bob"));
    ASSERT_TRUE(menu.press("Join"));
    ServerList* list = c.run([&] { return c.object("ServerList") ? c.device().world().findObjectOfType<ServerList>() : nullptr; });
    ASSERT_NE(list, nullptr);
    // A tag code of 0 stands for a room without the "t" property.
    auto room = [](const char* name, std::uint8_t players, std::int32_t tags = 0) {
        return net::RoomInfo{.name = name, .playerCount = players, .maxPlayers = 5,
                             .customProperties = tags ? props(ours(), engine::Value(tags)) : props(ours())};
    };
    // A removal carries neither version nor tags, so the list has to find the row by the room's
    // name.
    auto gone = [](const char* name) { return net::RoomInfo{.name = name, .playerCount = 0, .maxPlayers = 0, .customProperties = {}, .removedFromList = true}; };
    // An update holds changes, not the whole list: a room it does not name keeps its row, as dune
    // does when cove goes. A row leaves through the removed flag or a player count of 0.
    auto update = [&](std::vector<net::RoomInfo> rooms) {
        c.run([&] { list->UpdateCachedRoomList(rooms); });
        pump(1);
    };
    // The rows under the list, in order, and handles that read empty once their object is gone.
    auto rowNames = [&] {
        std::vector<std::string> names;
        c.run([&] {
            for (engine::Transform* row : c.object("ServerList")->transform().children()) names.push_back(row->gameObject().name());
        });
        return names;
    };
    auto handle = [&](const std::string& path) {
        // The path must exist, since the result of find is dereferenced at once. Check the row
        // names before asking for a handle.
        return c.run([&] { return engine::Ref<engine::GameObject>(&c.object("ServerList")->transform().find(path)->gameObject()); });
    };
    auto players = [&](const char* name) { return menu.text(Control("PlayersText", std::string("Server ") + name)); };

    update({room("bay", 1, 1), room("dune", 2)});
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"Server bay", "Server dune"}));
    const engine::Ref<engine::GameObject> bay = handle("Server bay"), dune = handle("Server dune");

    // A new room takes its place in name order; a changed count changes that text alone.
    const engine::Ref<engine::GameObject> chip(c.run([&] { return &bay->transform().find("RoomTags")->child(0).gameObject(); }));
    // Three things at once: bay's count rises from 1 to 2 with its tags unchanged, cove is new and
    // belongs between the two, and dune is sent again unchanged.
    update({room("bay", 2, 1), room("cove", 1), room("dune", 2)});
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Server bay", "Server cove", "Server dune"}));
    // Equal handles prove that the row is the same object. A row built again would show the same
    // texts and pass a comparison of names.
    EXPECT_EQ(handle("Server bay"), bay);
    EXPECT_EQ(handle("Server dune"), dune);
    EXPECT_EQ(players("bay"), "2/5");
    EXPECT_EQ(players("cove"), "1/5");
    EXPECT_TRUE(chip) << "the chips of unchanged tags are kept";
    EXPECT_EQ(chips(c, "bay"), (std::vector<std::string>{"PvP"}));

    // Other tags make the chips again, in the same row; a room gone takes its row with it.
    update({room("bay", 2, 2), gone("cove")});
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Server bay", "Server dune"}));
    EXPECT_EQ(handle("Server bay"), bay);
    // The old chip is gone although its row stayed: bay's code went from 1 to 2 while its count
    // remained 2, so the chips were all that had to change.
    EXPECT_FALSE(chip);
    EXPECT_EQ(chips(c, "bay"), (std::vector<std::string>{"PvE"}));

    // A room listed ahead of the rest goes first; one that empties removes its row.
    update({room("arch", 3), room("dune", 0)});
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Server arch", "Server bay"}));
    EXPECT_FALSE(dune);
    EXPECT_EQ(list->rowCount(), 2u);
    EXPECT_EQ(c.object("ServerList")->getComponent<engine::RectTransform>()->sizeDelta.y, 2 * 120.0f);
    expectNoErrors();
}

TEST_F(RoomBrowserTest, ARowJoinsItsRoomAndTheHostsTagsAndLimitReachTheRoom) {
    GameDevice& h = add("ann");
    Menu& host = menuOf(h);
    ASSERT_TRUE(host.goOnline("Ann"));
    ASSERT_TRUE(host.nameRoom("Ann's island"));
    // PvE, then PvP on and off again, then Casual: the code follows the tags' order, not the presses.
    for (const char* tag : {"Tag Casual", "Tag PvP", "Tag PvE", "Tag PvP"}) ASSERT_TRUE(host.press(tag)) << tag;
    const engine::Color pvp = h.run([&] { return h.object("Tag PvP")->getComponent<engine::Image>()->color; });
    // An off tag shows its colour times 0.3 with alpha left at 1. The comparison is exact, so the
    // expected channels are written as products and not as rounded decimals.
    EXPECT_EQ(pvp, engine::Color(0.3f * 0.85f, 0.3f * 0.2f, 0.3f * 0.2f, 1.0f)) << "off: darkened";
    ASSERT_TRUE(host.hostNewWorld("east"));
    ASSERT_TRUE(host.waitScene("BigMap1"));
    const net::Room* room = h.client().currentRoom();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->property("t"), nullptr);
    // One decimal digit per tag in the order of the tag list: 2 for PvE, then 6 for Casual,
    // although Casual was pressed first.
    EXPECT_EQ(*room->property("t"), engine::Value(std::int32_t{26}));
    EXPECT_EQ(room->maxPlayers(), 5);

    GameDevice& c = add("bob");
    Menu& client = menuOf(c);
    ASSERT_TRUE(client.goOnline("Bob"));
    ASSERT_TRUE(client.press("Join"));
    const Control join("JoinServerButton", "Server Ann's island");
    ASSERT_TRUE(client.waitShown(join));
    // The same code read back on another device: 26 gives the chips of 2 and 6, in that order.
    EXPECT_EQ(chips(c, "Ann's island"), (std::vector<std::string>{"PvE", "Casual"}));
    ASSERT_TRUE(client.press(join));
    ASSERT_TRUE(client.waitScene("BigMap1"));
    EXPECT_EQ(c.client().currentRoom()->name(), "Ann's island");
    expectNoErrors();
}

TEST_F(RoomBrowserTest, AFailedRoomCreationKeepsThe10PlayerPerk) {
    // The name is in use on the service before the host tries it, which makes the first creation
    // fail.
    openRoom("taken", 5, props(ours()));
    GameDevice& h = add("ann");
    Menu& host = menuOf(h);
    ASSERT_TRUE(host.goOnline("Ann"));
    h.run([] {
        // The perk is granted directly and the button for ten players is selected, so both the
        // flag and the selection are in place when the creation fails.
        MenuAdsManager::_10players = true;
        maxPlayersHandler* limit = maxPlayersHandler::instance->get();
        limit->SelectButton(limit->btn_10plr.get());
        GameLauncher::instance->get()->createServerWithName("taken");
    });
    ASSERT_TRUE(host.waitText("FeedbackText", "Couldn't create the room"));
    // A failed attempt must leave flag and selection alone; the second attempt below relies on
    // both to get its room for 10.
    EXPECT_TRUE(h.run([] { return *MenuAdsManager::_10players; }));
    EXPECT_EQ(h.run([] { return *maxPlayersHandler::maxPlayersSelected; }), 10);

    h.run([] { GameLauncher::instance->get()->createServerWithName("mine"); });
    ASSERT_TRUE(host.waitScene("BigMap1"));
    EXPECT_EQ(h.client().currentRoom()->maxPlayers(), 10);
    EXPECT_FALSE(h.run([] { return *MenuAdsManager::_10players; })) << "spent on the room made";
    // Once the room exists the perk is used up, and the selection falls back from 10 to 3.
    EXPECT_EQ(h.run([] { return *maxPlayersHandler::maxPlayersSelected; }), 3);
}

// The tag rules of the scene data and the grid, on a device of its own.
TEST(ServerTagsRules, TagsOutsideOneDigitAreLeftOutAndTheGridNeverDividesByZero) {
    // Declared before the device, so the scene file outlives the device that was given it.
    SceneFiles scene;
    GameDevice d("tags", scene.file());
    d.run([&] {
        engine::GameObject& root = engine::Device::current().world().createObject("Tags");
        auto& grid = root.addComponent<engine::GridLayoutGroup>();
        auto& rect = root.addComponent<engine::RectTransform>();
        grid.padding.top = 5.0f;
        auto& tags = root.addComponent<ServerTagsManager>();  // woken at once, with no tags yet
        EXPECT_EQ(tags.GetTagById(1), nullptr) << "no tags, no first tag";
        // With no tags there is nothing to switch; the call just has to get through without an
        // error, which the check after this block confirms.
        tags.SetTag(1, true);
        tags.tagsParent = &rect;
        tags.pref_tagBtn = "pref_tagBtn";

        // A column takes the cell's width plus the spacing: 500 / 120 gives four columns, 250 /
        // 120 two, and 50 / 120 none, which is raised to one. Three tags in two columns need two
        // rows. With cell and spacing both 0 the divisor would be 0, and one column is used. The
        // added 10 does not depend on the spacing.
        const struct {
            float width, cell, spacing;
            float height;  // for three tags
        } cases[] = {
            {500.0f, 100.0f, 20.0f, 1 * 30.0f + 10.0f},  // four columns: one row
            {250.0f, 100.0f, 20.0f, 2 * 30.0f + 10.0f},  // two columns
            {50.0f, 100.0f, 20.0f, 3 * 30.0f + 10.0f},   // narrower than a cell: one column
            {500.0f, 0.0f, 0.0f, 3 * 20.0f + 10.0f},     // cells of no width: one column
        };
        for (const auto& c : cases) {
            // The tags are filled in again for each case because InitializeButtons switches them
            // off; "a" starts switched on so that this can be seen.
            tags.allTags = {{"a", engine::colors::white, 1, true}, {"b", engine::colors::white, 2, false},
                            {"c", engine::colors::white, 3, false}};
            // The height is set back to 0, so a case cannot pass on the height an earlier one left
            // behind.
            rect.sizeDelta = {c.width, 0.0f};
            grid.cellSize = {c.cell, 20.0f};
            grid.spacing = {c.spacing, c.spacing / 2.0f};
            tags.InitializeButtons();
            EXPECT_EQ(rect.sizeDelta.y, c.height) << c.width << " " << c.cell;
            // With no tag on, the code is -1 and not 0.
            EXPECT_EQ(tags.SerializeCurrentTags(), -1) << "every new button switches its tag off";
        }
    });
    EXPECT_TRUE(d.errors.empty());

    // Tags as a scene holds them: checked when the manager wakes.
    d.run([] {
        engine::Prefabs& prefabs = engine::Device::current().prefabs();
        // The builder fills the tags before the manager wakes, unlike addComponent above, so the
        // check on waking has tags to look at.
        prefabs.add("tagsWithBadIds", [](engine::GameObject& root) {
            root.addComponent<ServerTagsManager>().allTags = {{"zero", engine::colors::white, 0, false},
                                                              {"three", engine::colors::white, 3, false},
                                                              {"twelve", engine::colors::white, 12, false}};
        });
        engine::GameObject* made = prefabs.instantiate("tagsWithBadIds", glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        ASSERT_NE(made, nullptr);
        const std::vector<Tag>& kept = made->getComponent<ServerTagsManager>()->allTags;
        // A room's code has one decimal digit per tag, so ids 0 and 12 cannot be used: 12 would
        // read back as tags 1 and 2.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].text, "three");
    });
    // One error for each tag left out.
    EXPECT_EQ(d.errors.size(), 2u);
    EXPECT_TRUE(anyContains(d.errors, "The server tag \"twelve\" has the id 12"));
}

}  // namespace
}  // namespace game_test
