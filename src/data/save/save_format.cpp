// BinaryFormatter: the save records as record graphs (classes, members, arrays, shared strings) and
// back. The stream bytes themselves are the serial layer's business.
#include "data/save/save_format.h"

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "serial/nrbf_reader.h"
#include "serial/nrbf_writer.h"
#include "engine/utf8.h"

namespace {

using serial::BinaryType;
using serial::ClassInfo;
using serial::Document;
using serial::MemberInfo;
using serial::PrimitiveType;
using serial::Slot;
using serial::TypeInfo;

// The game's classes as the files describe them, members in declaration order.
struct GameClasses {
    ClassInfo saveData;
    ClassInfo serverSaveData;
    ClassInfo playerProfile;
    ClassInfo profileList;
    ClassInfo account;
    ClassInfo cosmeticsData;
    ClassInfo vector3;
    ClassInfo quaternion;
    TypeInfo profileElement;  // the element type of the list's item array
};

// Built once on first use, which C++ guards against concurrent calls, and const from then on.
// Encoders hand the document pointers to these entries and the read options return them to the
// reader, so they must live in this static and not in a temporary.
const GameClasses& gameClasses() {
    static const GameClasses classes = [] {
        // Library names are views: these two are static.
        const std::string_view game = BinaryFormatter::gameLibrary;
        const std::string_view engineLibrary = BinaryFormatter::engineLibrary;
        const TypeInfo vector = TypeInfo::classOf(std::string(BinaryFormatter::vectorType), engineLibrary);
        const TypeInfo int32 = TypeInfo::primitiveOf(PrimitiveType::Int32);
        const TypeInfo boolean = TypeInfo::primitiveOf(PrimitiveType::Boolean);
        const TypeInfo single = TypeInfo::primitiveOf(PrimitiveType::Single);
        const TypeInfo ints = TypeInfo::primitiveArrayOf(PrimitiveType::Int32);
        const auto m = [](const char* name, const TypeInfo& type) { return MemberInfo{name, type}; };

        GameClasses c;
        // The order of members here is the slot order: Encoder::world fills saveName,
        // AllPlayerData and serverData through the field enum, and the Decoder asks for members by
        // the same numbers. A member added or moved here needs both sides changed with it.
        c.saveData = {"SaveData", game,
                      {m("saveName", TypeInfo::string()),
                       m("AllPlayerData", TypeInfo::systemClass(BinaryFormatter::profileListType())),
                       m("serverData", TypeInfo::classOf("ServerSaveData", game))}};
        c.serverSaveData = {"ServerSaveData", game,
                            {m("multiplayer", boolean), m("startKit", boolean), m("permanentMinimap", boolean),
                             m("creativeMode", boolean), m("itemInstanceId", int32), m("time", single)}};
        // Fourteen members, the most of any class here and the length of each row in
        // Decoder::positions_. Encoder::profile lists its slots in this order, and
        // Decoder::profile reads them as numbers 0 to 13.
        c.playerProfile = {"PlayerProfile", game,
                           {m("playerId", TypeInfo::string()), m("position", vector), m("rotation", vector),
                            m("spawned", boolean), m("health", int32), m("inventory", TypeInfo::objectArray()),
                            m("hunger", int32), m("thirst", int32), m("infection", int32), m("effects", ints),
                            m("pose", int32), m("equippedItem", int32), m("hotbar", ints),
                            m("clothing", TypeInfo::objectArray())}};
        // The list is described by its three private fields: the item array, which may be longer
        // than the list, the number of entries in use, and a change counter.
        c.profileList = {BinaryFormatter::profileListType(), "",
                         {m("_items", TypeInfo::classOf("PlayerProfile[]", game)), m("_size", int32),
                          m("_version", int32)}};
        c.account = {"PlayerAccountData", game,
                     {m("currency", int32), m("ownedCosmetics", TypeInfo::stringArray()), m("ownedEmotes", ints)}};
        c.cosmeticsData = {"cosmetics.CosmeticsData", game,
                           {m("initialized", boolean), m("cosmeticIds", TypeInfo::stringArray()),
                            m("emotesIds", ints)}};
        c.vector3 = {std::string(BinaryFormatter::vectorType), engineLibrary,
                     {m("x", single), m("y", single), m("z", single)}};
        c.quaternion = {std::string(BinaryFormatter::rotationType), engineLibrary,
                        {m("x", single), m("y", single), m("z", single), m("w", single)}};
        c.profileElement = TypeInfo::classOf("PlayerProfile", game);
        return c;
    }();
    return classes;
}

// A generic list of PlayerProfile from whatever library: "System.Collections.Generic.List`1[[PlayerProfile, ...]]".
bool isProfileList(std::string_view name) {
    constexpr std::string_view prefix = "System.Collections.Generic.List`1[[";
    // The prefix ends in [[ and the suffix is ]], so the two cannot overlap and the subtraction
    // below cannot wrap: the shortest name that passes has an empty argument, which the last
    // comparison refuses.
    if (!name.starts_with(prefix) || !name.ends_with("]]")) return false;
    std::string_view argument = name.substr(prefix.size(), name.size() - prefix.size() - 2);
    // Cuts off the library part: from "PlayerProfile, SomeLibrary" only PlayerProfile is left.
    // With no comma, find gives npos and substr keeps the whole text.
    argument = argument.substr(0, argument.find(','));
    while (!argument.empty() && argument.back() == ' ') argument.remove_suffix(1);
    return argument == "PlayerProfile";
}

enum class Known : std::uint8_t {
    SaveData,
    ServerSaveData,
    PlayerProfile,
    ProfileList,
    Account,
    Cosmetics,
    Vector3,
    Quaternion,
    Unknown
};

// A class name without its namespace (and without the outer class of a nested one): "Vector3" of
// "UnityEngine.Vector3" or of "Korvalis.Engine.Vector3".
std::string_view simpleClassName(std::string_view name) {
    // Cuts after the last dot or plus, whichever comes later, so Outer+Vector3 also gives Vector3;
    // a name with neither is returned whole.
    const std::size_t cut = name.find_last_of(".+");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// The game's record classes bind by their names; the vector and rotation, which every writer puts
// in its own engine's namespace and library, by their simple class names.
Known knownClass(std::string_view name) {
    if (name == "SaveData") return Known::SaveData;
    if (name == "ServerSaveData") return Known::ServerSaveData;
    if (name == "PlayerProfile") return Known::PlayerProfile;
    if (name == "PlayerAccountData") return Known::Account;
    if (name == "cosmetics.CosmeticsData") return Known::Cosmetics;
    if (simpleClassName(name) == simpleClassName(BinaryFormatter::vectorType)) return Known::Vector3;
    if (simpleClassName(name) == simpleClassName(BinaryFormatter::rotationType)) return Known::Quaternion;
    if (isProfileList(name)) return Known::ProfileList;
    return Known::Unknown;
}

const ClassInfo& expectedClass(Known k) {
    const GameClasses& g = gameClasses();
    switch (k) {
        case Known::SaveData: return g.saveData;
        case Known::ServerSaveData: return g.serverSaveData;
        case Known::PlayerProfile: return g.playerProfile;
        case Known::ProfileList: return g.profileList;
        case Known::Account: return g.account;
        case Known::Cosmetics: return g.cosmeticsData;
        case Known::Quaternion: return g.quaternion;
        case Known::Vector3:
        case Known::Unknown: break;
    }
    return g.vector3;  // Unknown never gets here: callers classify first
}

// Position of the member called `name` in `c`, or -1. Streams from the standard writer list members
// in declaration order, so the member is looked for at `usual` first.
int memberIndex(const ClassInfo& c, std::string_view name, std::size_t usual) {
    // With members stored as z, y, x, a search for x at usual 0 finds z there and falls back to
    // the search by name, giving 2, while y at 1 is hit at once. The size test keeps usual from
    // indexing past a shorter list.
    if (usual < c.members.size() && c.members[usual].name == name) return static_cast<int>(usual);
    return c.memberIndex(name);
}

// The limits every save file is read with; what is saved must fit them.
constexpr serial::ReadLimits readLimits{};

const serial::ReadOptions& readOptions() {
    static const serial::ReadOptions options = [] {
        serial::ReadOptions o;
        // Gives the reader our own layout for a class name; null marks a name outside this format.
        // Unknown has to be caught here, because expectedClass would answer it with the vector's
        // layout.
        o.knownClass = [](std::string_view name) -> const ClassInfo* {
            const Known k = knownClass(name);
            return k == Known::Unknown ? nullptr : &expectedClass(k);
        };
        return o;
    }();
    return options;
}

// One scratch graph per thread for every encode and decode: a fresh graph per call costs more than
// the reading itself (its large pools are allocated, touched and handed back each time). It holds
// nothing from one call to the next; one that grew for an unusually large file is let go.
class ScratchDocument {
public:
    // Borrows the thread's document and empties it. Since all instances on a thread share it, a
    // second one made while the first is alive would wipe the first one's graph: one encode or
    // decode must end before the next begins on that thread.
    ScratchDocument() : doc_(pool()) { doc_.clear(); }
    ~ScratchDocument() {
        doc_.clear();
        // Up to 65536 slots (1 shifted left by 16) of capacity are kept for the next call; above
        // that the document is replaced by a fresh one.
        if (doc_.slotCapacity() > (std::size_t{1} << 16)) doc_ = Document();
    }
    ScratchDocument(const ScratchDocument&) = delete;
    ScratchDocument& operator=(const ScratchDocument&) = delete;
    Document& operator*() { return doc_; }

private:
    static Document& pool() {
        thread_local Document doc;
        return doc;
    }
    Document& doc_;
};

// Carries a refusal out of the nested encode and decode helpers. The encode function and
// BinaryFormatter::deserialize catch it and turn its text into a failed Status, so callers of
// BinaryFormatter never see it.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- records to graphs -------------------------------------------------------------------------

// Each class's members by position, as gameClasses() lists them.
namespace field {
// Unscoped, so that the enumerators convert to the integer positions that Document::set and
// Decoder::member take. saveName is 0, AllPlayerData 1, serverData 2; they must follow the member
// lists of gameClasses.
enum SaveData : std::uint32_t { saveName, AllPlayerData, serverData };
enum ProfileList : std::uint32_t { items, size, version };
}  // namespace field

// The capacity a list reaches when its profiles are added one by one: none, then 4, doubling.
std::size_t listCapacity(std::size_t size) {
    // Sizes 1 to 4 give 4, 5 gives 8 and 9 gives 16. The early return matters because the loop
    // starts from 4, which would give an empty list four slots.
    if (size == 0) return 0;
    std::size_t capacity = 4;
    while (capacity < size) capacity *= 2;
    return capacity;
}

// Builds the graph of one record in a cleared document, then finish checks and writes it. Objects,
// classes and types are referred to by index into that one document, so the indexes must not be
// kept beyond it. A record that breaks a limit throws FormatError half-way, and ScratchDocument
// then clears what was built.
class Encoder {
public:
    Encoder(const BinaryFormatter& formatter, Document& doc) : formatter_(formatter), doc_(doc) {
        const GameClasses& g = gameClasses();
        saveData_ = doc_.addClass(&g.saveData);
        serverSaveData_ = doc_.addClass(&g.serverSaveData);
        playerProfile_ = doc_.addClass(&g.playerProfile);
        profileList_ = doc_.addClass(&g.profileList);
        account_ = doc_.addClass(&g.account);
        cosmeticsData_ = doc_.addClass(&g.cosmeticsData);
        vector3_ = doc_.addClass(&g.vector3);
        objectType_ = doc_.addType(TypeInfo::object());
        stringType_ = doc_.addType(TypeInfo::string());
        int32Type_ = doc_.addType(TypeInfo::primitiveOf(PrimitiveType::Int32));
        profileType_ = doc_.addType(g.profileElement);
    }

    std::uint32_t world(const SaveData& w) {
        const std::size_t count = w.AllPlayerData.size();
        doc_.reserve(8 + count * 64, 16 + count * 256, 256 + count * 512);
        const std::uint32_t root = doc_.addClassObject(saveData_);
        doc_.set(root, field::saveName, optionalText(w.saveName));

        const std::uint32_t list = doc_.addClassObject(profileList_);
        // The array has the list's capacity, not its length: five profiles give eight slots, of
        // which the last three are left as addArray made them. The _size below tells readers to
        // stop after five. The array limit applies to the eight.
        const std::uint32_t items = array(profileType_, listCapacity(count));
        for (std::size_t i = 0; i < count; ++i)
            doc_.set(items, static_cast<std::uint32_t>(i), Slot::ofObject(profile(w.AllPlayerData[i])));
        doc_.set(list, field::items, Slot::ofObject(items));
        doc_.set(list, field::size, Slot::ofInt32(static_cast<std::int32_t>(count)));
        // A list that grew by one Add per profile has counted as many changes.
        doc_.set(list, field::version, Slot::ofInt32(static_cast<std::int32_t>(count)));
        doc_.set(root, field::AllPlayerData, Slot::ofObject(list));

        const ServerSaveData& s = w.serverData;
        const std::uint32_t server = doc_.addClassObject(serverSaveData_);
        setAll(server, {Slot::ofBoolean(s.multiplayer), Slot::ofBoolean(s.startKit), Slot::ofBoolean(s.permanentMinimap),
                        Slot::ofBoolean(s.creativeMode), Slot::ofInt32(s.itemInstanceId), Slot::ofSingle(s.time)});
        doc_.set(root, field::serverData, Slot::ofObject(server));
        return root;
    }

    std::uint32_t account(const PlayerAccountData& a) {
        const std::uint32_t root = doc_.addClassObject(account_);
        setAll(root, {Slot::ofInt32(a.currency), a.ownedCosmetics ? Slot::ofObject(stringArray(*a.ownedCosmetics)) : Slot::null(),
                      optionalIntArray(a.ownedEmotes)});
        return root;
    }

    std::uint32_t cosmetics(const cosmetics::CosmeticsData& c) {
        const std::uint32_t root = doc_.addClassObject(cosmeticsData_);
        Slot ids;
        if (c.cosmeticIds) {
            // Unlike stringArray, this loop keeps an id without a value as a null element, which
            // Decoder::cosmetics reads back as none.
            const std::uint32_t arr = array(stringType_, c.cosmeticIds->size());
            for (std::size_t i = 0; i < c.cosmeticIds->size(); ++i)
                doc_.set(arr, static_cast<std::uint32_t>(i), optionalText((*c.cosmeticIds)[i]));
            ids = Slot::ofObject(arr);
        }
        setAll(root, {Slot::ofBoolean(c.initialized), ids, optionalIntArray(c.emotesIds)});
        return root;
    }

    // Last step of an encode. Counts are checked before any bytes are made, and the size once they
    // exist. After a failure out may be untouched, empty or hold bytes that were refused, so go by
    // the Status alone.
    engine::Status finish(std::uint32_t root, std::string& out) {
        const serial::ReadLimits& limits = readLimits;
        // Whatever is saved must read back: a record beyond the reader's limits is refused here.
        if (doc_.slotCount() > limits.maxSlots || doc_.objectCount() + 2 > limits.maxObjects)
            return engine::Status::failure("the record is too large to save");
        doc_.setRoot(root);
        std::string error;
        out.clear();
        if (!serial::writeStream(doc_, out, error)) return engine::Status::failure("cannot write the record: " + error);
        if (out.size() > limits.maxStreamBytes) return engine::Status::failure("the record is too large to save");
        return engine::Status::success();
    }

private:
    // Fills members from 0 up in the order given, with no names to check against: swapping two
    // slots of the same type would store them under each other's member. The list must have one
    // slot per member of the class.
    void setAll(std::uint32_t object, std::initializer_list<Slot> slots) {
        std::uint32_t i = 0;
        for (const Slot& s : slots) doc_.set(object, i++, s);
    }

    std::uint32_t array(std::uint32_t type, std::size_t length) {
        if (length > readLimits.maxArrayLength) throw FormatError("an array is too long to save");
        return doc_.addArray(type, static_cast<std::uint32_t>(length));
    }

    // Texts from names, chat or the network may hold any bytes; a standard reader refuses the whole
    // file over one that is not UTF-8, so ill-formed sequences are written as U+FFFD.
    std::uint32_t text(std::string_view s) {
        if (!engine::utf8::isValid(s)) [[unlikely]]
            return text(engine::utf8::toValid(s));
        // Measured after the replacement above, which can lengthen a text: one stray byte FF
        // becomes the three UTF-8 bytes of U+FFFD.
        if (s.size() > readLimits.maxStringBytes) throw FormatError("a text is too long to save");
        return doc_.internString(s);
    }

    // An unset text becomes a null member, while an empty one becomes a string object, so the two
    // stay apart on reading.
    Slot optionalText(const std::optional<std::string>& s) { return s ? Slot::ofObject(text(*s)) : Slot::null(); }

    std::uint32_t intArray(const engine::IntArray& a) {
        const std::uint32_t arr = array(int32Type_, a.size());
        for (std::size_t i = 0; i < a.size(); ++i) doc_.set(arr, static_cast<std::uint32_t>(i), Slot::ofInt32(a[i]));
        return arr;
    }

    Slot optionalIntArray(const std::optional<engine::IntArray>& a) {
        return a ? Slot::ofObject(intArray(*a)) : Slot::null();
    }

    std::uint32_t stringArray(const engine::StringArray& a) {
        const std::uint32_t arr = array(stringType_, a.size());
        for (std::size_t i = 0; i < a.size(); ++i) doc_.set(arr, static_cast<std::uint32_t>(i), Slot::ofObject(text(a[i])));
        return arr;
    }

    Slot optionalObjectArray(const std::optional<engine::ObjectArray>& a) {
        // The outermost array counts as depth 1, as in Decoder::optionalObjectArray, so whatever
        // nesting is written is also accepted on reading.
        return a ? Slot::ofObject(objectArray(*a, 1)) : Slot::null();
    }

    std::uint32_t objectArray(const engine::ObjectArray& a, int depth) {
        // Throws before the recursion goes further, so stack use is bounded by maxArrayNesting. An
        // array exactly maxArrayNesting deep is still written.
        if (depth > BinaryFormatter::maxArrayNesting) throw FormatError("object arrays are nested too deeply to save");
        const std::uint32_t arr = array(objectType_, a.size());
        for (std::size_t i = 0; i < a.size(); ++i) doc_.set(arr, static_cast<std::uint32_t>(i), value(a[i], depth));
        return arr;
    }

    // An element of an object array. Primitives are boxed (written typed), a vector is a boxed
    // vector object, arrays are objects of their own. Inlined into the element loop, which then
    // recurses only for nested arrays.
    [[gnu::always_inline]] Slot value(const engine::Value& v, int depth) {
        using Kind = engine::Value::Kind;
        // Each kind keeps its own type in the stream: a Byte 5 is written as a Byte and not
        // widened to Int32, because Decoder::append picks the value's kind from the stored type.
        switch (v.kind()) {
            case Kind::None: return Slot::null();
            case Kind::Text: return Slot::ofObject(text(v.get<std::string>()));
            case Kind::Int: return Slot::ofInt32(v.get<std::int32_t>());
            case Kind::Byte: return Slot::ofByte(v.get<std::uint8_t>());
            case Kind::Bool: return Slot::ofBoolean(v.get<bool>());
            case Kind::Float: return Slot::ofSingle(v.get<float>());
            case Kind::Vec3: return Slot::ofObject(vector(v.get<glm::vec3>()));
            // The one case that goes a level deeper; arrays of numbers or texts cannot contain
            // arrays and pass no depth.
            case Kind::ObjectArray: return Slot::ofObject(objectArray(v.get<engine::ObjectArray>(), depth + 1));
            case Kind::IntArray: return Slot::ofObject(intArray(v.get<engine::IntArray>()));
            case Kind::StringArray: return Slot::ofObject(stringArray(v.get<engine::StringArray>()));
        }
        return Slot::null();
    }

    std::uint32_t vector(const glm::vec3& v) { return formatter_.vectorSurrogate.getObjectData(v, doc_, vector3_); }

    std::uint32_t profile(const PlayerProfile& p) {
        const std::uint32_t o = doc_.addClassObject(playerProfile_);
        // Each slot is computed before set() indexes the slot pool, which the array builders grow.
        const Slot playerId = optionalText(p.playerId);
        const Slot position = Slot::ofObject(vector(p.position));
        const Slot rotation = Slot::ofObject(vector(p.rotation));
        const Slot inventory = optionalObjectArray(p.inventory);
        const Slot effects = optionalIntArray(p.effects);
        const Slot hotbar = optionalIntArray(p.hotbar);
        const Slot clothing = optionalObjectArray(p.clothing);
        // Slots in the order of PlayerProfile's member list in gameClasses. Neighbours such as
        // hunger, thirst and infection share a type, so a swap would pass unnoticed by the type
        // checks on reading.
        setAll(o, {playerId, position, rotation, Slot::ofBoolean(p.spawned), Slot::ofInt32(p.health), inventory,
                   Slot::ofInt32(p.hunger), Slot::ofInt32(p.thirst), Slot::ofInt32(p.infection), effects,
                   Slot::ofInt32(p.pose), Slot::ofInt32(p.equippedItem), hotbar, clothing});
        return o;
    }

    const BinaryFormatter& formatter_;
    Document& doc_;
    std::uint32_t saveData_, serverSaveData_, playerProfile_, profileList_, account_, cosmeticsData_, vector3_;
    std::uint32_t objectType_, stringType_, int32Type_, profileType_;
};

// Shared frame for the three serialize overloads: build picks the Encoder method and returns the
// root index. Only FormatError becomes a Status; other exceptions, such as std::bad_alloc, pass
// through to the caller.
template <typename Build>
engine::Status encode(const BinaryFormatter& formatter, std::string& out, Build build) {
    try {
        ScratchDocument doc;
        Encoder encoder(formatter, *doc);
        const std::uint32_t root = build(encoder);
        return encoder.finish(root, out);
    } catch (const FormatError& e) {
        return engine::Status::failure(e.what());
    }
}

// ---- graphs to records -------------------------------------------------------------------------

// Reading spends one unit per array element and per member of a profile or vector it builds: a
// stream that shares arrays could otherwise unfold into far more values than it holds. Within this
// budget whatever was read fits the writer's limits again, so it can be saved back.
constexpr std::size_t valueBudget = readLimits.maxSlots - 64;
// Fourteen members plus three numbers for each of the two vectors, 20 in all; three profiles cost
// 60. What their arrays hold is charged on top, when each array is read.
constexpr std::size_t profileCost = 14 + 2 * 3;
constexpr std::size_t vectorCost = 3;

// Turns a read document into one of the three records. The constructor settles classes and member
// positions, root picks the record type, and the methods below check types before they take
// values, throwing FormatError on a mismatch. Budget and path marks belong to one reading, so a
// Decoder serves one root call.
class Decoder {
public:
    Decoder(const BinaryFormatter& formatter, const Document& doc)
        : formatter_(formatter), doc_(doc), onPath_(doc.objectCount(), 0) {
        // Only the game's classes may appear, each with exactly its own members; their positions
        // in the stream's class description may differ from ours.
        kinds_.resize(doc.classCount());
        positions_.resize(doc.classCount());
        for (std::uint32_t c = 0; c < doc.classCount(); ++c) {
            const ClassInfo& found = doc.classInfo(c);
            const Known k = knownClass(found.name);
            if (k == Known::Unknown) fail("unknown class " + found.name);
            kinds_[c] = k;
            const ClassInfo& expected = expectedClass(k);
            // Equal counts together with the name search below prove the sets equal: as our names
            // are distinct, a stream with an extra or doubled member has either another count or
            // one of our names missing.
            if (found.members.size() != expected.members.size())
                fail("class " + found.name + " has " + std::to_string(found.members.size()) + " members, " +
                     std::to_string(expected.members.size()) + " expected");
            for (std::size_t j = 0; j < expected.members.size(); ++j) {
                const int at = memberIndex(found, expected.members[j].name, j);
                if (at < 0) fail("class " + found.name + " has no member " + expected.members[j].name);
                // A vector described as z, y, x gives the row 2, 1, 0. The cast to a byte cannot
                // lose anything, as the count just checked is at most 14.
                positions_[c][j] = static_cast<std::uint8_t>(at);
            }
        }
    }

    // The root's class decides what the bytes are, and the caller learns it from the SaveRecord
    // returned. A known class that is only a part, such as a lone PlayerProfile, is refused like a
    // root that is no class object.
    SaveRecord root() {
        const serial::Object& r = doc_.object(doc_.root());
        if (r.kind == serial::Object::Kind::Class) {
            switch (kinds_[r.classIndex]) {
                case Known::SaveData: return world(r);
                case Known::Account: return account(r);
                case Known::Cosmetics: return cosmetics(r);
                default: break;
            }
        }
        fail("the root object is not a save record");
    }

private:
    [[noreturn]] static void fail(const std::string& message) { throw FormatError(message); }

    // Takes the position in our own layout and finds the slot where this stream keeps that member.
    // The object must be of a class kind, since classIndex picks the row.
    const Slot& member(const serial::Object& o, std::size_t expectedIndex) const {
        return doc_.slots(o)[positions_[o.classIndex][expectedIndex]];
    }

    // No conversion is made: a Byte or Single in an Int32 member is refused, so a value is never
    // quietly widened or reinterpreted.
    static std::int32_t int32(const Slot& s, const char* what) {
        if (!s.isPrimitive(PrimitiveType::Int32)) fail(std::string(what) + " is not an Int32");
        return s.int32();
    }
    static bool boolean(const Slot& s, const char* what) {
        if (!s.isPrimitive(PrimitiveType::Boolean)) fail(std::string(what) + " is not a Boolean");
        return s.boolean();
    }
    static float single(const Slot& s, const char* what) {
        if (!s.isPrimitive(PrimitiveType::Single)) fail(std::string(what) + " is not a Single");
        return s.single();
    }

    const serial::Object* objectOf(const Slot& s) const {
        return s.kind == Slot::Kind::Object ? &doc_.object(s.object) : nullptr;
    }

    std::optional<std::string> optionalText(const Slot& s, const char* what) const {
        if (s.isNull()) return std::nullopt;
        const serial::Object* o = objectOf(s);
        if (!o || o->kind != serial::Object::Kind::String) fail(std::string(what) + " is not a string");
        return std::string(doc_.text(*o));
    }

    // A null slot fails here too, which makes vectors, the profile list and the server data
    // required, unlike texts and arrays.
    const serial::Object& classObject(const Slot& s, Known k, const char* what) const {
        const serial::Object* o = objectOf(s);
        if (!o || o->kind != serial::Object::Kind::Class || kinds_[o->classIndex] != k)
            fail(std::string(what) + " is missing or of another class");
        return *o;
    }

    // The array in `s` when its elements are of the given type; null for a null slot.
    const serial::Object* array(const Slot& s, BinaryType element, PrimitiveType primitive, const char* what) const {
        // Null is returned only for an unset member; a wrong object or element type throws. Both
        // halves of the element type must match, and callers with Object or String elements pass
        // PrimitiveType::None as the second.
        if (s.isNull()) return nullptr;
        const serial::Object* o = objectOf(s);
        if (!o || o->kind != serial::Object::Kind::Array || doc_.elementTypeOf(*o).binaryType != element ||
            doc_.elementTypeOf(*o).primitive != primitive)
            fail(std::string(what) + " is not an array of the expected type");
        return o;
    }

    void spend(std::size_t n) {
        // Comparing first keeps the unsigned budget from wrapping. With 100 units left, an array
        // of 60 read through two members passes once, leaving 40, and fails the second time.
        if (n > budget_) [[unlikely]]
            tooManyValues();
        budget_ -= n;
    }
    [[noreturn, gnu::cold, gnu::noinline]] static void tooManyValues() { fail("the record unfolds into too many values"); }

    glm::vec3 vector(const Slot& s, const char* what) const {
        glm::vec3 v{0.0f};
        const engine::Status status = formatter_.vectorSurrogate.setObjectData(doc_, classObject(s, Known::Vector3, what), v);
        if (!status) fail(std::string(what) + ": " + status.error());
        return v;
    }

    engine::IntArray intArray(const serial::Object& a) {
        // Charged before reserve, so that a count taken from the stream cannot ask for more memory
        // than the budget covers.
        spend(a.count);
        engine::IntArray out;
        out.reserve(a.count);
        // Elements are read without a check of their own: callers have made sure that the array's
        // element type is Int32.
        for (const Slot& s : doc_.slots(a)) out.push_back(s.int32());
        return out;
    }

    std::optional<engine::IntArray> optionalIntArray(const Slot& s, const char* what) {
        const serial::Object* a = array(s, BinaryType::Primitive, PrimitiveType::Int32, what);
        if (!a) return std::nullopt;
        return intArray(*a);
    }

    // Null elements of a string array read as empty texts: the game's texts have no null.
    engine::StringArray stringArray(const serial::Object& a) {
        spend(a.count);
        engine::StringArray out;
        out.reserve(a.count);
        for (const Slot& s : doc_.slots(a)) {
            if (s.isNull()) {
                out.emplace_back();
                continue;
            }
            const serial::Object* text = objectOf(s);
            if (!text || text->kind != serial::Object::Kind::String) fail("a string array element is not a string");
            out.emplace_back(doc_.text(*text));
        }
        return out;
    }

    // Fills `out` (empty) with the elements of the object array at `index`. Nested arrays are
    // built where they end up, inside their parent's elements, rather than moved there.
    void objectArray(std::uint32_t index, int depth, engine::ObjectArray& out) {
        if (depth > BinaryFormatter::maxArrayNesting) fail("object arrays are nested too deeply");
        // The mark covers only arrays being read right now. One array used as both inventory and
        // clothing is fine and is read twice; one that reaches itself again is found marked.
        if (onPath_[index]) fail("an object array contains itself");
        const serial::Object& a = doc_.object(index);
        spend(a.count);
        onPath_[index] = 1;
        out.reserve(a.count);
        for (const Slot& s : doc_.slots(a)) append(out, s, depth);
        // Cleared on the way back, so that a later sibling may refer to the same array. An
        // exception leaves the mark set, but it also ends this Decoder.
        onPath_[index] = 0;
    }

    std::optional<engine::ObjectArray> optionalObjectArray(const Slot& s, const char* what) {
        if (!array(s, BinaryType::Object, PrimitiveType::None, what)) return std::nullopt;
        std::optional<engine::ObjectArray> out(std::in_place);
        objectArray(s.object, 1, *out);
        return out;
    }

    // Appends the element in `s` to `out`, built in place; `out` has room for it, so references
    // into it stay valid.
    void append(engine::ObjectArray& out, const Slot& s, int depth) {
        if (s.isNull()) {
            out.emplace_back();
            return;
        }
        if (s.kind == Slot::Kind::Primitive) {
            switch (s.primitive) {
                case PrimitiveType::Int32: out.emplace_back(s.int32()); return;
                case PrimitiveType::Byte: out.emplace_back(s.byte()); return;
                case PrimitiveType::Boolean: out.emplace_back(s.boolean()); return;
                case PrimitiveType::Single: out.emplace_back(s.single()); return;
                default: fail(std::string("an object array holds a ") + serial::primitiveName(s.primitive));
            }
        }
        const serial::Object& o = doc_.object(s.object);
        switch (o.kind) {
            case serial::Object::Kind::String: out.emplace_back(doc_.text(o)); return;
            case serial::Object::Kind::Class:
                // Of the known classes only a vector may be an element. A quaternion or a whole
                // profile here is refused, although the constructor accepted its class.
                if (kinds_[o.classIndex] != Known::Vector3) fail("an object array holds a " + doc_.classOf(o).name);
                // On top of the one unit its slot cost in objectArray, so a vector element takes
                // four units.
                spend(vectorCost);
                out.emplace_back(vector(s, "a vector in an object array"));
                return;
            case serial::Object::Kind::Array: break;
        }
        const TypeInfo& element = doc_.elementTypeOf(o);
        if (element.binaryType == BinaryType::Object) {
            // The empty nested array is added first and then filled through getIf; the depth,
            // cycle and budget checks run at the start of that call.
            objectArray(s.object, depth + 1, *out.emplace_back(std::in_place_type<engine::ObjectArray>).getIf<engine::ObjectArray>());
        } else if (element.binaryType == BinaryType::String) {
            out.emplace_back(stringArray(o));
        } else if (element.binaryType == BinaryType::Primitive && element.primitive == PrimitiveType::Int32) {
            out.emplace_back(intArray(o));
        } else {
            fail("an object array holds an array of another element type");
        }
    }

    // Numbers are positions in our own member list, which member translates for this stream. The
    // caller has already spent profileCost, covering the members and both vectors, so only the
    // arrays spend more here.
    PlayerProfile profile(const serial::Object& o) {
        PlayerProfile p;
        p.playerId = optionalText(member(o, 0), "PlayerProfile.playerId");
        p.position = vector(member(o, 1), "PlayerProfile.position");
        p.rotation = vector(member(o, 2), "PlayerProfile.rotation");
        p.spawned = boolean(member(o, 3), "PlayerProfile.spawned");
        p.health = int32(member(o, 4), "PlayerProfile.health");
        p.inventory = optionalObjectArray(member(o, 5), "PlayerProfile.inventory");
        p.hunger = int32(member(o, 6), "PlayerProfile.hunger");
        p.thirst = int32(member(o, 7), "PlayerProfile.thirst");
        p.infection = int32(member(o, 8), "PlayerProfile.infection");
        p.effects = optionalIntArray(member(o, 9), "PlayerProfile.effects");
        p.pose = int32(member(o, 10), "PlayerProfile.pose");
        p.equippedItem = int32(member(o, 11), "PlayerProfile.equippedItem");
        p.hotbar = optionalIntArray(member(o, 12), "PlayerProfile.hotbar");
        p.clothing = optionalObjectArray(member(o, 13), "PlayerProfile.clothing");
        return p;
    }

    SaveData world(const serial::Object& o) {
        SaveData w;
        w.saveName = optionalText(member(o, field::saveName), "SaveData.saveName");

        const serial::Object& list = classObject(member(o, field::AllPlayerData), Known::ProfileList, "SaveData.AllPlayerData");
        const Slot& itemsSlot = member(list, field::items);
        const serial::Object* items = objectOf(itemsSlot);
        if (!items || items->kind != serial::Object::Kind::Array) fail("the profile list has no item array");
        const std::int32_t size = int32(member(list, field::size), "the profile list's _size");
        // Only its type is checked; the count of changes itself has no use here and is dropped.
        int32(member(list, field::version), "the profile list's _version");
        // The sign is tested first, since the cast would turn -1 into 4294967295. A count above
        // size is normal, as spare capacity: 5 of 8 passes, 9 of 8 does not.
        if (size < 0 || static_cast<std::uint32_t>(size) > items->count) fail("the profile list's _size is out of range");
        // Paid before reserve, null entries included: five entries cost 100 units.
        spend(static_cast<std::size_t>(size) * profileCost);
        w.AllPlayerData.reserve(static_cast<std::size_t>(size));
        // Slots past _size are not read, whatever they hold.
        const std::span<const Slot> profiles = doc_.slots(*items).first(static_cast<std::size_t>(size));
        for (const Slot& s : profiles) {
            // A null entry holds no player; it is left out rather than kept as an empty profile.
            if (s.isNull()) continue;
            w.AllPlayerData.push_back(profile(classObject(s, Known::PlayerProfile, "a profile list entry")));
        }

        const serial::Object& server = classObject(member(o, field::serverData), Known::ServerSaveData, "SaveData.serverData");
        ServerSaveData& d = w.serverData;
        d.multiplayer = boolean(member(server, 0), "ServerSaveData.multiplayer");
        d.startKit = boolean(member(server, 1), "ServerSaveData.startKit");
        d.permanentMinimap = boolean(member(server, 2), "ServerSaveData.permanentMinimap");
        d.creativeMode = boolean(member(server, 3), "ServerSaveData.creativeMode");
        d.itemInstanceId = int32(member(server, 4), "ServerSaveData.itemInstanceId");
        d.time = single(member(server, 5), "ServerSaveData.time");
        return w;
    }

    PlayerAccountData account(const serial::Object& o) {
        PlayerAccountData a;
        a.currency = int32(member(o, 0), "PlayerAccountData.currency");
        if (const serial::Object* ids = array(member(o, 1), BinaryType::String, PrimitiveType::None, "PlayerAccountData.ownedCosmetics"))
            a.ownedCosmetics = stringArray(*ids);
        a.ownedEmotes = optionalIntArray(member(o, 2), "PlayerAccountData.ownedEmotes");
        return a;
    }

    cosmetics::CosmeticsData cosmetics(const serial::Object& o) {
        cosmetics::CosmeticsData c;
        c.initialized = boolean(member(o, 0), "CosmeticsData.initialized");
        if (const serial::Object* ids = array(member(o, 1), BinaryType::String, PrimitiveType::None, "CosmeticsData.cosmeticIds")) {
            spend(ids->count);
            cosmetics::CosmeticIds out;
            out.reserve(ids->count);
            // Nulls are kept as ids without a value, unlike in stringArray, which makes them empty
            // texts.
            for (const Slot& s : doc_.slots(*ids)) out.push_back(optionalText(s, "a cosmetic id"));
            c.cosmeticIds = std::move(out);
        }
        c.emotesIds = optionalIntArray(member(o, 2), "CosmeticsData.emotesIds");
        return c;
    }

    const BinaryFormatter& formatter_;
    const Document& doc_;
    std::vector<Known> kinds_;                           // by class index
    std::vector<std::array<std::uint8_t, 14>> positions_;  // by class index: where each expected member is
    std::vector<std::uint8_t> onPath_;                   // object arrays being read, to refuse cycles
    std::size_t budget_ = valueBudget;
};

}  // namespace

// A static inside the function, so it exists by the time gameClasses builds its table, whatever
// order the program starts up in. The reference returned stays valid while the program runs.
const std::string& BinaryFormatter::profileListType() {
    static const std::string name =
        "System.Collections.Generic.List`1[[PlayerProfile, " + std::string(gameLibrary) + "]]";
    return name;
}

// Adds a new object with its three components in the order of the vector class in gameClasses. The
// caller passes the index of that class in this same document and gets the object's index back,
// which it still has to store in a slot.
std::uint32_t Vector3SerializationSurrogate::getObjectData(const glm::vec3& v, serial::Document& doc,
                                                           std::uint32_t vectorClass) const {
    const std::uint32_t o = doc.addClassObject(vectorClass, true);
    doc.set(o, 0, Slot::ofSingle(v.x));
    doc.set(o, 1, Slot::ofSingle(v.y));
    doc.set(o, 2, Slot::ofSingle(v.z));
    return o;
}

namespace {

// The Single member called `name` (usually the member at `usual`) of a class object.
engine::Status singleMember(const Document& doc, const serial::Object& object, std::string_view name, std::size_t usual,
                            float& out) {
    const int at = object.kind == serial::Object::Kind::Class ? memberIndex(doc.classOf(object), name, usual) : -1;
    const Slot* s = at < 0 ? nullptr : &doc.slots(object)[static_cast<std::size_t>(at)];
    if (!s || !s->isPrimitive(PrimitiveType::Single))
        return engine::Status::failure("member " + std::string(name) + " is missing or not a Single");
    out = s->single();
    return engine::Status::success();
}

}  // namespace

engine::Status Vector3SerializationSurrogate::setObjectData(const serial::Document& doc, const serial::Object& object,
                                                            glm::vec3& out) const {
    // Components are gathered in v and copied at the end, so a missing y leaves out as it was and
    // not half filled.
    glm::vec3 v{0.0f};
    // Goes 0, 1, 2 with x, y, z, the positions in our own layout, so the name search is needed
    // only for a stream with another order.
    std::size_t usual = 0;
    for (auto [name, field] : {std::pair{"x", &v.x}, std::pair{"y", &v.y}, std::pair{"z", &v.z}})
        if (engine::Status s = singleMember(doc, object, name, usual++, *field); !s) return s;
    out = v;
    return engine::Status::success();
}

// Components are written by name, x, y, z, w as in gameClasses. glm's own constructor takes w
// first, so building from a positional list would mix them up.
std::uint32_t QuaternionSerializationSurrogate::getObjectData(const glm::quat& q, serial::Document& doc,
                                                              std::uint32_t rotationClass) const {
    const std::uint32_t o = doc.addClassObject(rotationClass, true);
    doc.set(o, 0, Slot::ofSingle(q.x));
    doc.set(o, 1, Slot::ofSingle(q.y));
    doc.set(o, 2, Slot::ofSingle(q.z));
    doc.set(o, 3, Slot::ofSingle(q.w));
    return o;
}

engine::Status QuaternionSerializationSurrogate::setObjectData(const serial::Document& doc, const serial::Object& object,
                                                               glm::quat& out) const {
    glm::quat q;
    std::size_t usual = 0;
    for (auto [name, field] : {std::pair{"x", &q.x}, std::pair{"y", &q.y}, std::pair{"z", &q.z}, std::pair{"w", &q.w}})
        if (engine::Status s = singleMember(doc, object, name, usual++, *field); !s) return s;
    out = q;
    return engine::Status::success();
}

engine::Status BinaryFormatter::serialize(const SaveData& world, std::string& out) const {
    return encode(*this, out, [&](Encoder& e) { return e.world(world); });
}

engine::Status BinaryFormatter::serialize(const PlayerAccountData& account, std::string& out) const {
    return encode(*this, out, [&](Encoder& e) { return e.account(account); });
}

engine::Status BinaryFormatter::serialize(const cosmetics::CosmeticsData& cosmetics, std::string& out) const {
    return encode(*this, out, [&](Encoder& e) { return e.cosmetics(cosmetics); });
}

engine::Status BinaryFormatter::deserialize(std::string_view bytes, SaveRecord& out) const {
    ScratchDocument doc;
    std::string error;
    if (!serial::readStream(bytes, *doc, error, readOptions())) return engine::Status::failure(error);
    try {
        // The assignment happens after root has returned a complete record, so out keeps its old
        // value when the bytes cannot be read or the graph does not fit. The message is the
        // reader's in the first case and the Decoder's in the second.
        out = Decoder(*this, *doc).root();
        return engine::Status::success();
    } catch (const FormatError& e) {
        return engine::Status::failure(e.what());
    }
}
