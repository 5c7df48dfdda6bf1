// Resource folders: order, kinds with subclasses, and strict field errors naming file and field.
#include "engine/resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace engine {
namespace {

// Loads JSON assets from a temporary folder with loadAll and checks the objects or error texts
// that come back. The kind table maps the "kind" field to a function that builds a Thing or a Tool
// from an AssetReader, and loadAll's type argument selects which of them are returned. The
// fixture's write puts files into the "Things" folder, and loadAll reports problems through the
// shared errors list instead of throwing. The virtual destructor makes Thing polymorphic, so a
// Tool can be recognised behind a Thing pointer.
struct Thing {
    virtual ~Thing() = default;
    std::string id;
    int weight = 0;
};
struct Tool : Thing {
    float reach = 1.0f;
};

enum class Colour { red, green, blue };
// Keep the names in the order of the enumerators: "blue" is at index 2, the value of Colour::blue.
constexpr std::string_view kColours[] = {"red", "green", "blue"};

const AssetKinds<Thing> kKinds{{
    {"Thing",
     [](AssetReader& r) {
         auto t = std::make_shared<Thing>();
         t->id = r.text("id");
         // The second argument is the default, which makes the field optional: "rock" names no
         // weight and gets 1.
         t->weight = r.integer("weight", 1);
         (void)r.enumeration("colour", kColours, Colour::red);
         return t;
     }},
    {"Tool",
     [](AssetReader& r) -> std::shared_ptr<Thing> {
         auto t = std::make_shared<Tool>();
         t->id = r.text("id");
         // Without a default the field is required, so a Tool that leaves it out is refused with
         // "missing".
         t->weight = r.integer("weight");
         t->reach = r.number("reach", 1.0f);
         return t;
     }},
}};

class ResourcesTest : public ::testing::Test {
protected:
    testing_support::TempDir root;
    // Opening the stream truncates an existing file, so a test can write the same name again with
    // new content.
    void write(const std::string& name, const std::string& json) {
        std::filesystem::create_directories(root.path() / "Things");
        std::ofstream(root.path() / "Things" / name) << json;
    }
    std::vector<std::string> errors;
};

TEST_F(ResourcesTest, LoadsByKindInFileNameOrderWithSubclasses) {
    // Written before a.json, so the expected order can only come from the file names and not from
    // the order of creation.
    write("b.json", R"({"kind": "Tool", "id": "axe", "weight": 3, "reach": 2})");
    write("a.json", R"({"kind": "Thing", "id": "rock", "colour": "blue"})");
    write("notes.txt", "not an asset");
    const auto things = loadAll<Thing>("Things", kKinds, errors, root.path());
    ASSERT_EQ(things.size(), 2u);
    EXPECT_EQ(things[0]->id, "rock");
    EXPECT_EQ(things[0]->weight, 1);
    EXPECT_EQ(things[1]->id, "axe");
    EXPECT_TRUE(errors.empty());
    // The same folder read as Tool returns the axe alone; the rock is left out.
    const auto tools = loadAll<Tool>("Things", kKinds, errors, root.path());
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0]->reach, 2.0f);
}

TEST_F(ResourcesTest, ErrorsNameTheFileAndTheField) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each text has exactly one fault, because the loop below expects exactly one error for each.
    // 5000000000, for example, is whole but above the int limit of 2147483647.
    const Case cases[] = {
        {R"({"kind": "Gizmo", "id": "x"})", "x.json: field \"kind\": unknown kind \"Gizmo\""},
        {R"({"kind": "Tool", "id": "x"})", "x.json: field \"weight\": missing"},
        {R"({"kind": "Tool", "id": "x", "weight": 1.5})", "x.json: field \"weight\": expected a whole number"},
        {R"({"kind": "Tool", "id": "x", "weight": 5000000000})", "x.json: field \"weight\": out of the 32-bit integer range"},
        {R"({"kind": "Tool", "id": 7, "weight": 1})", "x.json: field \"id\": expected text"},
        {R"({"kind": "Tool", "id": "x", "weight": 1, "reech": 2})", "x.json: field \"reech\": unknown field"},
        {R"({"kind": "Thing", "id": "x", "colour": "pink"})", "x.json: field \"colour\": \"pink\" is not one of red, green, blue"},
        {R"([1, 2])", "x.json: the asset is not a JSON object"},
        {R"({"kind": )", "x.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        write("x.json", c.json);
        // The list is shared by all rounds, so the previous case's error has to go before the
        // count is checked.
        errors.clear();
        EXPECT_TRUE(loadAll<Thing>("Things", kKinds, errors, root.path()).empty()) << c.json;
        ASSERT_EQ(errors.size(), 1u) << c.json;
        // rfind with position 0 matches only at the start, so this tests for a prefix and lets the
        // message carry more detail after it.
        EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << "got: " << errors[0];
    }
}

TEST_F(ResourcesTest, AMissingFolderIsReported) {
    // A missing folder gives an empty list and one error, so a caller has to look at errors to
    // tell it from an empty folder.
    EXPECT_TRUE(loadAll<Thing>("Nothing", kKinds, errors, root.path()).empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Nothing"), std::string::npos);
}

}  // namespace
}  // namespace engine
