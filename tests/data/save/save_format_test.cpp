// The save records as MS-NRBF streams: the documented bytes of a small world, round trips, the forms
// other standard writers produce, and the refusals of streams the game cannot take.
#include <gtest/gtest.h>

#include <functional>

#include "data/save/save_format.h"
#include "save_fixtures.h"
#include "serial/nrbf_reader.h"
#include "serial/nrbf_writer.h"
#include "serial/stream_bytes.h"
#include "engine/utf8.h"

namespace {

using engine::IntArray;
using engine::ObjectArray;
using engine::Value;
using save_fixtures::itemRecord;
using testing_support::bytes;
using testing_support::cat;
using testing_support::f32;
using testing_support::i32;
using testing_support::str;

std::string ref(int id) { return cat({bytes({0x09}), i32(id)}); }
std::string typedInt(int v) { return cat({bytes({0x08, 0x08}), i32(v)}); }
std::string string(int id, const char* s) { return cat({bytes({0x06}), i32(id), str(s)}); }
std::string objects(int id, int length) { return cat({bytes({0x10}), i32(id), i32(length)}); }
std::string ints(int id, std::initializer_list<int> values) {
    std::string out = cat({bytes({0x0F}), i32(id), i32(static_cast<int>(values.size())), bytes({0x08})});
    for (int v : values) out += i32(v);
    return out;
}

// save_fixtures::smallWorld() as docs/save-format.md lists it, record by record. The library names,
// the vector's class and the list's size may be swapped to make the variants of other writers and
// damaged files.
std::string smallWorldStream(const std::string& gameLibrary = std::string(BinaryFormatter::gameLibrary), int listSize = 1,
                             const std::string& vector = std::string(BinaryFormatter::vectorType),
                             const std::string& engineLibrary = std::string(BinaryFormatter::engineLibrary)) {
    const std::string list = "System.Collections.Generic.List`1[[PlayerProfile, " + gameLibrary + "]]";
    return cat({
        // SerializedStreamHeader: root 1, header -1, version 1.0
        bytes({0x00}), i32(1), i32(-1), i32(1), i32(0),
        // BinaryLibrary 2: the game's record classes
        bytes({0x0C}), i32(2), str(gameLibrary),
        // SaveData, object 1: saveName String, AllPlayerData SystemClass <list>, serverData Class ServerSaveData in 2
        bytes({0x05}), i32(1), str("SaveData"), i32(3), str("saveName"), str("AllPlayerData"), str("serverData"),
        bytes({0x01, 0x03, 0x04}), str(list), str("ServerSaveData"), i32(2), i32(2),
        // saveName: string 3; AllPlayerData -> 4; serverData -> 5
        string(3, "north"), ref(4), ref(5),
        // the list, object 4: _items Class PlayerProfile[] in 2, _size and _version Int32
        bytes({0x04}), i32(4), str(list), i32(3), str("_items"), str("_size"), str("_version"),
        bytes({0x04, 0x00, 0x00}), str("PlayerProfile[]"), i32(2), bytes({0x08, 0x08}),
        ref(6), i32(listSize), i32(1),
        // ServerSaveData, object 5: four Booleans, Int32, Single
        bytes({0x05}), i32(5), str("ServerSaveData"), i32(6), str("multiplayer"), str("startKit"),
        str("permanentMinimap"), str("creativeMode"), str("itemInstanceId"), str("time"),
        bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x08, 0x0B}), i32(2),
        bytes({0x00, 0x00, 0x00, 0x00}), i32(7), f32(8.5f),
        // _items, object 6: BinaryArray (Single, rank 1) of Class PlayerProfile in 2, sized to capacity 4
        bytes({0x07}), i32(6), bytes({0x00}), i32(1), i32(4), bytes({0x04}), str("PlayerProfile"), i32(2),
        ref(7), bytes({0x0D, 0x03}),
        // BinaryLibrary 8: the engine's value types, before the first record that names the vector
        bytes({0x0C}), i32(8), str(engineLibrary),
        // PlayerProfile, object 7: fourteen members
        bytes({0x05}), i32(7), str("PlayerProfile"), i32(14), str("playerId"), str("position"), str("rotation"),
        str("spawned"), str("health"), str("inventory"), str("hunger"), str("thirst"), str("infection"),
        str("effects"), str("pose"), str("equippedItem"), str("hotbar"), str("clothing"),
        bytes({0x01, 0x04, 0x04, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x07, 0x05}),
        str(vector), i32(8), str(vector), i32(8), bytes({0x01, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}), i32(2),
        // playerId: string 9
        string(9, "ana"),
        // position: inline vector, object -10, members x y z Single, library 8
        bytes({0x05}), i32(-10), str(vector), i32(3), str("x"), str("y"), str("z"), bytes({0x00, 0x00, 0x00, 0x0B, 0x0B, 0x0B}),
        i32(8), f32(1.0f), f32(2.0f), f32(3.0f),
        // rotation: inline ClassWithId -11 of -10
        bytes({0x01}), i32(-11), i32(-10), f32(0.0f), f32(90.0f), f32(0.0f),
        // spawned, health, inventory -> 12, hunger, thirst, infection, effects -> 13, pose, equippedItem,
        // hotbar -> 14, clothing -> 15
        bytes({0x01}), i32(100), ref(12), i32(100), i32(100), i32(100), ref(13), i32(0), i32(0), ref(14), ref(15),
        // inventory, object 12: three item records
        objects(12, 3), ref(16), ref(17), ref(18),
        // effects, object 13, and hotbar, object 14
        ints(13, {0}), ints(14, {0, -1}),
        // clothing, object 15: an empty slot, then the cap
        objects(15, 2), bytes({0x0A}), ref(19),
        // the pistol: id string 20, instance 3, extra data -> 21, null
        objects(16, 4), string(20, "pistol"), typedInt(3), ref(21), bytes({0x0A}),
        // a bandage: id string 22, instance 4, two nulls
        objects(17, 4), string(22, "bandage"), typedInt(4), bytes({0x0D, 0x02}),
        // another bandage: the same string object 22 by reference
        objects(18, 4), ref(22), typedInt(5), bytes({0x0D, 0x02}),
        // the cap: id string 23 (the second "bandage" request took no number)
        objects(19, 4), string(23, "cap"), typedInt(6), bytes({0x0D, 0x02}),
        // the pistol's extra data, object 21: 12 rounds
        objects(21, 1), typedInt(12),
        // MessageEnd
        bytes({0x0B}),
    });
}

void expectBytes(const std::string& got, const std::string& expected) {
    EXPECT_EQ(got, expected) << "first difference at byte " << testing_support::firstDifference(got, expected)
                             << "\ngot:\n" << testing_support::hexDump(got) << "\nexpected:\n"
                             << testing_support::hexDump(expected);
}

template <typename Record>
std::string serialized(const Record& record) {
    std::string out;
    const engine::Status s = BinaryFormatter{}.serialize(record, out);
    EXPECT_TRUE(s) << s.error();
    return out;
}

template <typename Record>
Record deserialized(const std::string& stream) {
    SaveRecord out;
    const engine::Status s = BinaryFormatter{}.deserialize(stream, out);
    EXPECT_TRUE(s) << s.error();
    EXPECT_TRUE(std::holds_alternative<Record>(out));
    return std::holds_alternative<Record>(out) ? std::get<Record>(out) : Record{};
}

std::string failure(const std::string& stream) {
    SaveRecord out;
    const engine::Status s = BinaryFormatter{}.deserialize(stream, out);
    EXPECT_FALSE(s) << "a stream that should be refused was read";
    return s.error();
}

TEST(SaveFormat, ASmallWorldIsWrittenAsDocumented) {
    const std::string got = serialized(save_fixtures::smallWorld());
    expectBytes(got, smallWorldStream());
    EXPECT_EQ(got.size(), 1283u) << "docs/save-format.md gives the size";
    // Shared strings, ClassWithId, null runs and the list's spare capacity read back as written.
    EXPECT_EQ(deserialized<SaveData>(smallWorldStream()), save_fixtures::smallWorld());
}

template <typename Record>
void expectRoundTrip(const Record& record, const char* what) {
    const std::string stream = serialized(record);
    const Record back = deserialized<Record>(stream);
    EXPECT_TRUE(back == record) << what;
    EXPECT_EQ(serialized(back), stream) << what << ": writing what was read gives the same bytes";
}

TEST(SaveFormat, WorldsRoundTrip) {
    expectRoundTrip(save_fixtures::smallWorld(), "the small world");
    expectRoundTrip(SaveData{}, "a new world: no name, no profiles");

    SaveData crowd;
    crowd.saveName = "crowd";
    crowd.serverData = {true, true, true, true, 12345, 23.75f};
    for (int i = 0; i < 5; ++i) {
        PlayerProfile p;
        p.playerId = "player" + std::to_string(i % 3);  // repeated ids share strings
        p.position = {static_cast<float>(i), -0.5f, 1e6f};
        p.health = i * 10;
        p.pose = 2;
        p.equippedItem = -1;
        p.inventory = ObjectArray{itemRecord("rifle", i, ObjectArray{30}), Value(), itemRecord("rifle", 100 + i)};
        p.effects = IntArray{1, 2, 3};
        p.hotbar = IntArray{0, -1, 2};
        p.clothing = ObjectArray(6);
        crowd.AllPlayerData.push_back(p);
    }
    crowd.AllPlayerData[1] = PlayerProfile{};  // every array none, no id
    // Every kind an object array can hold.
    crowd.AllPlayerData[2].inventory = ObjectArray{Value("text"), Value(5), Value(std::uint8_t{7}), Value(true),
                                                   Value(2.5f), Value(glm::vec3(1, 2, 3)),
                                                   Value(ObjectArray{Value(ObjectArray{Value(1)}), Value()}),
                                                   Value(IntArray{}), Value(engine::StringArray{"a", "", "a"}), Value()};
    expectRoundTrip(crowd, "five profiles: spare capacity, none arrays, every element kind");
}

TEST(SaveFormat, AccountsAndCosmeticsRoundTrip) {
    expectRoundTrip(PlayerAccountData{}, "an account with no lists");
    PlayerAccountData account;
    account.currency = 1500;
    account.ownedCosmetics = engine::StringArray{"hair_long", "tattoo_skull", "hair_long"};
    account.ownedEmotes = IntArray{3, 9};
    expectRoundTrip(account, "an account");

    cosmetics::CosmeticsData cosmetics;
    cosmetics.initialize();
    (*cosmetics.cosmeticIds)[1] = "beard_short";
    (*cosmetics.cosmeticIds)[3] = "";
    (*cosmetics.emotesIds)[0] = 4;
    expectRoundTrip(cosmetics, "cosmetics with empty and null slots");
    expectRoundTrip(cosmetics::CosmeticsData{}, "cosmetics never initialized");
}

// Another standard writer may name the game's library differently, leave out member types, order
// members differently, nest arrays and refer forward; the classes bind by name all the same.
TEST(SaveFormat, ReadsWhatOtherStandardWritersProduce) {
    const std::string otherLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    EXPECT_EQ(deserialized<SaveData>(smallWorldStream(otherLibrary)), save_fixtures::smallWorld());
    // The vector lives in another engine's namespace and library, or in none.
    const std::string otherEngine = "UnityEngine.CoreModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    for (const char* vector : {"UnityEngine.Vector3", "Vector3"})
        EXPECT_EQ(deserialized<SaveData>(smallWorldStream(otherLibrary, 1, vector, otherEngine)), save_fixtures::smallWorld())
            << vector;
    EXPECT_NE(failure(smallWorldStream(otherLibrary, 1, "UnityEngine.Vector2", otherEngine)).find("unknown class UnityEngine.Vector2"),
              std::string::npos);

    const std::string account = cat({
        bytes({0x00}), i32(1), i32(-1), i32(1), i32(0),
        bytes({0x0C}), i32(2), str(otherLibrary),
        // ClassWithMembers (no member types) with the members in another order
        bytes({0x03}), i32(1), str("PlayerAccountData"), i32(3), str("ownedEmotes"), str("currency"), str("ownedCosmetics"), i32(2),
        ref(3),                                                            // ownedEmotes: forward reference
        i32(250),                                                          // currency, raw
        bytes({0x11}), i32(4), i32(2), string(5, "hat"), bytes({0x0A}),    // ownedCosmetics nested, with a null
        ints(3, {7}),
        bytes({0x0B}),
    });
    const PlayerAccountData a = deserialized<PlayerAccountData>(account);
    EXPECT_EQ(a.currency, 250);
    EXPECT_EQ(a.ownedCosmetics, (engine::StringArray{"hat", ""})) << "a null id reads as empty";
    EXPECT_EQ(a.ownedEmotes, IntArray{7});
}

TEST(SaveFormat, TheListReadsUpToItsSize) {
    // Within the capacity, a null entry is no player; beyond it the size is a lie.
    EXPECT_EQ(deserialized<SaveData>(smallWorldStream(std::string(BinaryFormatter::gameLibrary), 2)).AllPlayerData.size(), 1u);
    EXPECT_TRUE(deserialized<SaveData>(smallWorldStream(std::string(BinaryFormatter::gameLibrary), 0)).AllPlayerData.empty());
    EXPECT_NE(failure(smallWorldStream(std::string(BinaryFormatter::gameLibrary), 5)).find("_size is out of range"), std::string::npos);
    EXPECT_NE(failure(smallWorldStream(std::string(BinaryFormatter::gameLibrary), -1)).find("_size is out of range"), std::string::npos);
}

// The small world read as a generic graph, to damage in ways a byte edit cannot.
class DamagedWorld : public ::testing::Test {
protected:
    DamagedWorld() {
        std::string error;
        EXPECT_TRUE(serial::readStream(smallWorldStream(), doc, error)) << error;
        inventory = byId(12);
        objectType = doc.addType(serial::TypeInfo::object());
    }
    std::uint32_t byId(std::int32_t id) const {
        for (std::uint32_t i = 0; i < doc.objectCount(); ++i)
            if (doc.object(i).id == id) return i;
        ADD_FAILURE() << "no object " << id;
        return 0;
    }
    std::string failureOf() {
        std::string stream, error;
        EXPECT_TRUE(serial::writeStream(doc, stream, error)) << error;
        return failure(stream);
    }
    // A chain of `length` object arrays, each holding the next `width` times; the last holds 1.
    std::uint32_t chain(int length, std::uint32_t width) {
        std::uint32_t next = doc.addArray(objectType, 1);
        doc.set(next, 0, serial::Slot::ofInt32(1));
        for (int i = 1; i < length; ++i) {
            const std::uint32_t a = doc.addArray(objectType, width);
            for (std::uint32_t j = 0; j < width; ++j) doc.set(a, j, serial::Slot::ofObject(next));
            next = a;
        }
        return next;
    }

    serial::Document doc;
    std::uint32_t inventory = 0;
    std::uint32_t objectType = 0;
};

TEST_F(DamagedWorld, AnInventoryThatContainsItselfIsRefused) {
    doc.set(inventory, 0, serial::Slot::ofObject(inventory));
    EXPECT_NE(failureOf().find("contains itself"), std::string::npos);
}

TEST_F(DamagedWorld, SharedArraysThatUnfoldTooFarAreRefused) {
    doc.set(inventory, 0, serial::Slot::ofObject(chain(25, 2)));  // 2^24 copies of the last array
    EXPECT_NE(failureOf().find("too many values"), std::string::npos);
}

TEST_F(DamagedWorld, ArraysNestedTooDeeplyAreRefused) {
    doc.set(inventory, 0, serial::Slot::ofObject(chain(40, 1)));
    EXPECT_NE(failureOf().find("nested too deeply"), std::string::npos);
}

TEST_F(DamagedWorld, OnlyTheGamesClassesAreAccepted) {
    const std::uint32_t evil = doc.addClass(serial::ClassInfo{"System.Diagnostics.Process", "", {}});
    doc.set(inventory, 0, serial::Slot::ofObject(doc.addClassObject(evil)));
    EXPECT_NE(failureOf().find("unknown class System.Diagnostics.Process"), std::string::npos);
}

TEST_F(DamagedWorld, AProfileInsideAnInventoryIsRefused) {
    doc.set(inventory, 2, serial::Slot::ofObject(byId(7)));
    EXPECT_NE(failureOf().find("an object array holds a PlayerProfile"), std::string::npos);
}

TEST_F(DamagedWorld, AWorldWithoutServerDataIsRefused) {
    doc.set(doc.root(), 2, serial::Slot::null());
    EXPECT_NE(failureOf().find("SaveData.serverData is missing"), std::string::npos);
}

TEST(SaveFormat, StreamsThatAreNotAWorldAreRefused) {
    const std::string world = smallWorldStream();
    auto edit = [&](const std::string& from, const std::string& to, int occurrence = 0) {
        std::string s = world;
        std::size_t at = s.find(from);
        while (occurrence-- > 0) at = s.find(from, at + 1);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string stream;
        const char* error;
    };
    const Case cases[] = {
        {"an unknown class", edit(str("ServerSaveData"), str("ServerSaveDatX"), 1), "unknown class ServerSaveDatX"},
        {"a renamed member", edit(str("health"), str("healtj")), "has no member health"},
        {"a vector member of another type", edit(bytes({0x00, 0x00, 0x00, 0x0B, 0x0B, 0x0B}), bytes({0x00, 0x00, 0x00, 0x08, 0x0B, 0x0B})),
         "member x is missing or not a Single"},
        {"health declared as a Single", edit(cat({i32(8), bytes({0x01, 0x08})}), cat({i32(8), bytes({0x01, 0x0B})})),
         "PlayerProfile.health is not an Int32"},
        {"a truncated file", world.substr(0, world.size() / 2), "truncated"},
        {"a vector as the root",
         cat({bytes({0x00}), i32(1), i32(-1), i32(1), i32(0), bytes({0x0C}), i32(2), str("E"), bytes({0x05}), i32(1),
              str(BinaryFormatter::vectorType), i32(3), str("x"), str("y"), str("z"), bytes({0x00, 0x00, 0x00, 0x0B, 0x0B, 0x0B}), i32(2),
              f32(0), f32(0), f32(0), bytes({0x0B})}),
         "not a save record"},
    };
    for (const Case& c : cases) {
        const std::string error = failure(c.stream);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

// What cannot be read back is not written.
TEST(SaveFormat, RecordsBeyondTheReadersLimitsAreNotSaved) {
    SaveData deep = save_fixtures::smallWorld();
    Value nested = ObjectArray{1};
    for (int i = 0; i < BinaryFormatter::maxArrayNesting + 1; ++i) nested = ObjectArray{nested};
    deep.AllPlayerData[0].inventory = ObjectArray{nested};
    std::string out;
    EXPECT_NE(BinaryFormatter{}.serialize(deep, out).error().find("nested too deeply"), std::string::npos);

    PlayerAccountData huge;
    huge.ownedCosmetics = engine::StringArray{std::string(serial::ReadLimits{}.maxStringBytes + 1, 'x')};
    EXPECT_NE(BinaryFormatter{}.serialize(huge, out).error().find("too long"), std::string::npos);
}

TEST(SaveFormat, RotationSurrogateReadsItsMembersByName) {
    const BinaryFormatter formatter;
    const auto single = serial::TypeInfo::primitiveOf(serial::PrimitiveType::Single);
    const auto rotationClass = [&](std::initializer_list<const char*> order) {
        serial::ClassInfo c{std::string(BinaryFormatter::rotationType), BinaryFormatter::engineLibrary, {}};
        for (const char* name : order) c.members.push_back({name, single});
        return c;
    };
    const glm::quat q(0.5f, 0.1f, 0.2f, 0.3f);  // w, x, y, z

    // Written in x, y, z, w order, through a stream and back.
    serial::Document doc;
    doc.setRoot(formatter.rotationSurrogate.getObjectData(q, doc, doc.addClass(rotationClass({"x", "y", "z", "w"}))));
    std::string stream, error;
    ASSERT_TRUE(serial::writeStream(doc, stream, error)) << error;
    serial::Document read;
    ASSERT_TRUE(serial::readStream(stream, read, error)) << error;
    glm::quat back;
    ASSERT_TRUE(formatter.rotationSurrogate.setObjectData(read, read.object(read.root()), back));
    EXPECT_EQ(back, q);

    // Members in another order are taken by name; a missing one fails.
    serial::Document other;
    const std::uint32_t o = other.addClassObject(other.addClass(rotationClass({"w", "z", "y", "x"})));
    for (std::uint32_t i = 0; i < 4; ++i) other.set(o, i, serial::Slot::ofSingle(static_cast<float>(i)));
    ASSERT_TRUE(formatter.rotationSurrogate.setObjectData(other, other.object(o), back));
    EXPECT_EQ(back, glm::quat(0.0f, 3.0f, 2.0f, 1.0f));
    serial::Document partial;
    const std::uint32_t p = partial.addClassObject(partial.addClass(rotationClass({"x", "y", "z"})));
    EXPECT_FALSE(formatter.rotationSurrogate.setObjectData(partial, partial.object(p), back));
}

// Every string object of a stream, in the order the graph holds them.
std::vector<std::string> streamTexts(const std::string& stream) {
    serial::Document doc;
    std::string error;
    EXPECT_TRUE(serial::readStream(stream, doc, error)) << error;
    std::vector<std::string> texts;
    for (std::uint32_t i = 0; i < doc.objectCount(); ++i)
        if (doc.object(i).kind == serial::Object::Kind::String) texts.emplace_back(doc.text(doc.object(i)));
    return texts;
}

// Names, chat lines and network texts may hold any bytes; a file must still hold UTF-8 only, or a
// standard reader refuses all of it.
TEST(SaveFormat, TextsThatAreNotUtf8AreWrittenWithReplacements) {
    const std::string fffd = "\xEF\xBF\xBD";
    SaveData world = save_fixtures::smallWorld();
    world.saveName = "n\xFFrth";
    world.AllPlayerData[0].playerId = "an\xC3";                          // cut in the middle of a character
    (*world.AllPlayerData[0].inventory)[1] = itemRecord("band\xED\xA0\x80" "age", 4);  // an encoded surrogate
    const std::string stream = serialized(world);
    for (const std::string& text : streamTexts(stream)) EXPECT_TRUE(engine::utf8::isValid(text)) << text;

    const SaveData back = deserialized<SaveData>(stream);
    EXPECT_EQ(back.saveName, "n" + fffd + "rth");
    EXPECT_EQ(back.AllPlayerData[0].playerId, "an" + fffd);
    EXPECT_EQ((*back.AllPlayerData[0].inventory)[1], itemRecord(("band" + fffd + fffd + fffd + "age").c_str(), 4));
    EXPECT_EQ((*back.AllPlayerData[0].inventory)[2], itemRecord("bandage", 5)) << "valid texts stay as they are";

    cosmetics::CosmeticsData cosmetics;
    cosmetics.initialize();
    (*cosmetics.cosmeticIds)[0] = "\x80";
    PlayerAccountData account;
    account.ownedCosmetics = engine::StringArray{"\xF4\x90\x80\x80"};  // past U+10FFFF
    EXPECT_EQ((*deserialized<cosmetics::CosmeticsData>(serialized(cosmetics)).cosmeticIds)[0], fffd);
    EXPECT_EQ(deserialized<PlayerAccountData>(serialized(account)).ownedCosmetics,
              (engine::StringArray{fffd + fffd + fffd + fffd}));
}

// A profile in a file, every member holding a value no other member holds, read by member name:
// two members swapped alike in writer and reader still fail.
TEST(SaveFormat, TheProfileMembersInAFileArePinned) {
    SaveData world;
    world.AllPlayerData.push_back(save_fixtures::distinctProfile());
    const std::string stream = serialized(world);
    serial::Document doc;
    std::string error;
    ASSERT_TRUE(serial::readStream(stream, doc, error)) << error;
    const serial::Object* profile = nullptr;
    for (std::uint32_t i = 0; i < doc.objectCount(); ++i)
        if (doc.object(i).kind == serial::Object::Kind::Class && doc.classOf(doc.object(i)).name == "PlayerProfile")
            profile = &doc.object(i);
    ASSERT_TRUE(profile);
    const auto member = [&](const char* name) { return *doc.member(*profile, name); };
    const auto object = [&](const char* name) -> const serial::Object& { return doc.object(member(name).object); };
    const auto vector = [&](const char* name) {
        const serial::Object& v = object(name);
        return glm::vec3(doc.member(v, "x")->single(), doc.member(v, "y")->single(), doc.member(v, "z")->single());
    };
    const auto ints = [&](const char* name) {
        IntArray out;
        for (const serial::Slot& s : doc.slots(object(name))) out.push_back(s.int32());
        return out;
    };
    // The first text of an item record array (element 0 of the inventory, element 1 of clothing).
    const auto textIn = [&](const char* name, std::size_t at) {
        return std::string(doc.text(doc.object(doc.slots(object(name))[at].object)));
    };
    EXPECT_EQ(doc.text(object("playerId")), "pid");
    EXPECT_EQ(vector("position"), glm::vec3(1, 2, 3));
    EXPECT_EQ(vector("rotation"), glm::vec3(4, 5, 6));
    EXPECT_TRUE(member("spawned").boolean());
    EXPECT_EQ(member("health").int32(), 11);
    EXPECT_EQ(textIn("inventory", 0), "inv");
    EXPECT_EQ(member("hunger").int32(), 12);
    EXPECT_EQ(member("thirst").int32(), 13);
    EXPECT_EQ(member("infection").int32(), 14);
    EXPECT_EQ(ints("effects"), (IntArray{3, 4}));
    EXPECT_EQ(member("pose").int32(), 15);
    EXPECT_EQ(member("equippedItem").int32(), 16);
    EXPECT_EQ(ints("hotbar"), (IntArray{5, 6, 7}));
    EXPECT_EQ(textIn("clothing", 1), "clo");
    EXPECT_EQ(deserialized<SaveData>(stream).AllPlayerData[0], save_fixtures::distinctProfile());
}

}  // namespace
