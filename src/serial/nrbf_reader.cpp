// The MS-NRBF stream reader: see nrbf_reader.h for what it accepts.
#include "serial/nrbf_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

#include "serial/byte_io.h"
#include "serial/keyed_hash.h"

namespace serial {

namespace {

using detail::ByteSource;
using detail::ReadError;

// Object, class and library ids by number. A standard writer hands out small positive ids (one per
// object request, and each request writes a record of five bytes or more), so ids up to a bound
// chosen from the stream's length index a table directly; any other id (the negative ids of inline
// value types, or whatever another writer chose) goes to open addressing under a seeded hash. 0 is
// never an id.
class IdMap {
public:
    // Sizes the direct table for ids 1..maxDirectId.
    void reserveDirect(std::size_t maxDirectId) { direct_.assign(maxDirectId + 1, empty); }
    // False when the id is already there.
    bool insert(std::int32_t id, std::uint32_t value) {
        if (id > 0 && static_cast<std::size_t>(id) < direct_.size()) {
            std::uint32_t& cell = direct_[static_cast<std::size_t>(id)];
            if (cell != empty) return false;
            cell = value;
            return true;
        }
        if ((count_ + 1) * 2 > cells_.size()) rehash(cells_.empty() ? 16 : cells_.size() * 2);
        std::size_t i = slotOf(id);
        while (cells_[i].id != 0) {
            if (cells_[i].id == id) return false;
            i = (i + 1) & (cells_.size() - 1);
        }
        cells_[i] = {id, value};
        ++count_;
        return true;
    }
    const std::uint32_t* find(std::int32_t id) const {
        if (id > 0 && static_cast<std::size_t>(id) < direct_.size()) {
            const std::uint32_t& cell = direct_[static_cast<std::size_t>(id)];
            return cell == empty ? nullptr : &cell;
        }
        if (cells_.empty() || id == 0) return nullptr;
        for (std::size_t i = slotOf(id); cells_[i].id != 0; i = (i + 1) & (cells_.size() - 1))
            if (cells_[i].id == id) return &cells_[i].value;
        return nullptr;
    }

private:
    static constexpr std::uint32_t empty = UINT32_MAX;  // no value is this large: values are indexes
    struct Cell {
        std::int32_t id;
        std::uint32_t value;
    };

    // Every bit of the id and of the process's seed reaches the low bits used (the 64-bit finalizer
    // of MurmurHash3); the seed keeps a stream's writer from choosing ids that pile up in one place.
    std::size_t slotOf(std::int32_t id) const {
        std::uint64_t x = static_cast<std::uint32_t>(id) ^ seed_;
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDu;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53u;
        x ^= x >> 33;
        return static_cast<std::size_t>(x) & (cells_.size() - 1);
    }
    void rehash(std::size_t size) {
        std::vector<Cell> old = std::move(cells_);
        cells_.assign(size, Cell{0, 0});
        count_ = 0;
        for (const Cell& c : old)
            if (c.id != 0) insert(c.id, c.value);
    }

    std::uint64_t seed_ = detail::processHashKey().k0;
    std::vector<std::uint32_t> direct_;  // by id; `empty` where there is none
    std::vector<Cell> cells_;
    std::size_t count_ = 0;
};

constexpr std::uint32_t unresolved = UINT32_MAX;

class StreamReader {
public:
    StreamReader(std::string_view in, Document& doc, const ReadOptions& options)
        : in_(in), src_(in), doc_(doc), options_(options), limits_(options.limits) {
        primitiveTypes_.fill(unresolved);
    }

    void run() {
        if (in_.size() > limits_.maxStreamBytes)
            throw ReadError("stream of " + std::to_string(in_.size()) + " bytes is over the limit");
        if (src_.atEnd() || src_.u8() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader))
            src_.fail("not an MS-NRBF stream: no serialization header");
        const std::int32_t rootId = src_.i32();
        src_.i32();  // header id: -1 from the standard writer, unused
        const std::int32_t major = src_.i32();
        const std::int32_t minor = src_.i32();
        if (major != 1 || minor != 0)
            src_.fail("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));

        // A record is at least a few bytes, which bounds how much a stream can ask for up front.
        heldBudget_ = limits_.heldBytesPerStreamByte * in_.size() + limits_.heldBytesBase;
        doc_.reserve(std::min(in_.size() / 8 + 4, limits_.maxObjects), std::min(in_.size() / 3 + 16, limits_.maxSlots),
                     in_.size());
        objectsById_.reserveDirect(in_.size() / 5 + 4);
        pending_.reserve(in_.size() / 16 + 4);
        objectType_ = doc_.addType(TypeInfo::object());
        stringType_ = doc_.addType(TypeInfo::string());

        for (;;) {
            const std::uint8_t type = src_.u8();
            if (type == static_cast<std::uint8_t>(RecordType::MessageEnd)) break;
            if (type == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
                readLibrary();
                continue;
            }
            if (!isObjectRecord(type)) unexpected(type, "at the top level");
            readObjectRecord(type, 0);
        }
        if (!src_.atEnd()) src_.fail("trailing bytes after the message end");

        for (const auto& [slot, id] : pending_) {
            const std::uint32_t* target = objectsById_.find(id);
            if (!target) throw ReadError("reference to object id " + std::to_string(id) + ", which the stream does not hold");
            doc_.slotAt(slot).object = *target;
        }
        const std::uint32_t* root = objectsById_.find(rootId);
        if (!root) throw ReadError("the root object id " + std::to_string(rootId) + " is not in the stream");
        doc_.setRoot(*root);
    }

private:
    static bool isObjectRecord(std::uint8_t t) {
        return (t >= static_cast<std::uint8_t>(RecordType::ClassWithId) &&
                t <= static_cast<std::uint8_t>(RecordType::BinaryArray)) ||
               (t >= static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive) &&
                t <= static_cast<std::uint8_t>(RecordType::ArraySingleString));
    }

    [[noreturn]] void unexpected(std::uint8_t type, const char* where) const {
        const std::string name = type <= static_cast<std::uint8_t>(RecordType::ArraySingleString)
                                     ? recordTypeName(static_cast<RecordType>(type))
                                     : "unknown record type " + std::to_string(type);
        // The offset names the record's first byte.
        throw ReadError(name + " " + where + " at byte " + std::to_string(src_.offset() - 1));
    }

    void countObject() {
        if (++objectCount_ > limits_.maxObjects) src_.fail("too many objects");
    }

    void reserveSlots(std::size_t n) {
        if (n > limits_.maxSlots - doc_.slotCount()) src_.fail("too many members and elements");
    }

    // What the graph keeps of the stream's descriptions (names, classes, member types) beyond its
    // objects, slots and texts, counted as it is kept: no part of a stream may turn into more than a
    // small multiple of its own bytes.
    void hold(std::size_t bytes) {
        if (bytes > heldBudget_ - held_) src_.fail("the stream's class descriptions take too much memory");
        held_ += bytes;
    }
    static std::size_t heldBytes(const std::string& s) { return s.size() > 15 ? s.size() + 1 : 0; }  // beyond the string itself
    void holdType(const TypeInfo& t) { hold(heldBytes(t.className)); }

    void readLibrary() {
        const std::int32_t id = src_.i32();
        const std::string_view name = src_.lengthPrefixed(limits_.maxStringBytes);
        countObject();
        if (id == 0 || !librariesById_.insert(id, static_cast<std::uint32_t>(libraries_.size())))
            src_.fail("library id " + std::to_string(id) + " is zero or used twice");
        // Kept once; classes and member types refer to this copy.
        hold(name.size() + sizeof(std::string));
        libraries_.push_back(doc_.keepName(name));
    }

    std::string_view library(std::int32_t id) const {
        const std::uint32_t* i = librariesById_.find(id);
        if (!i) src_.fail("library id " + std::to_string(id) + " is used before its library record");
        return libraries_[*i];
    }

    void registerObject(std::int32_t id, std::uint32_t index) {
        if (id == 0) src_.fail("object id 0");
        if (!objectsById_.insert(id, index)) src_.fail("object id " + std::to_string(id) + " is used twice");
        doc_.setId(index, id);
    }

    PrimitiveType readPrimitiveType() {
        const std::uint8_t p = src_.u8();
        if (p > static_cast<std::uint8_t>(PrimitiveType::String) || primitiveSize(static_cast<PrimitiveType>(p)) == 0)
            src_.fail("unsupported primitive type " + std::to_string(p));
        return static_cast<PrimitiveType>(p);
    }

    Slot readPrimitive(PrimitiveType p) {
        std::uint64_t bits = src_.raw(primitiveSize(p));
        if (p == PrimitiveType::Boolean) bits = bits != 0;
        return Slot::ofPrimitive(p, bits);
    }

    BinaryType readBinaryType() {
        const std::uint8_t t = src_.u8();
        if (t > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) src_.fail("unknown binary type " + std::to_string(t));
        return static_cast<BinaryType>(t);
    }

    void readAdditionalInfo(TypeInfo& t) {
        switch (t.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: t.primitive = readPrimitiveType(); break;
            case BinaryType::SystemClass: t.className = src_.lengthPrefixed(limits_.maxStringBytes); break;
            case BinaryType::Class:
                t.className = src_.lengthPrefixed(limits_.maxStringBytes);
                t.library = library(src_.i32());
                break;
            default: break;
        }
    }

    std::uint32_t primitiveTypeIndex(PrimitiveType p) {
        std::uint32_t& cached = primitiveTypes_[static_cast<std::size_t>(p)];
        if (cached == unresolved) [[unlikely]]
            cached = doc_.addType(TypeInfo::primitiveOf(p));
        return cached;
    }

    std::uint32_t typeIndex(const TypeInfo& t) {
        if (t.binaryType == BinaryType::Primitive) return primitiveTypeIndex(t.primitive);
        if (t.binaryType == BinaryType::Object) {
            if (objectType_ == unresolved) objectType_ = doc_.addType(t);
            return objectType_;
        }
        if (t.binaryType == BinaryType::String) {
            if (stringType_ == unresolved) stringType_ = doc_.addType(t);
            return stringType_;
        }
        // Class element types: arrays of one class usually follow each other, and comparing with
        // every earlier type would let a hostile stream make the read quadratic. Libraries compare
        // as the same library record (one kept name), so no name is compared more than once.
        if (lastClassType_ != unresolved) {
            const TypeInfo& last = doc_.type(lastClassType_);
            if (last.binaryType == t.binaryType && last.className == t.className && last.library.data() == t.library.data())
                return lastClassType_;
        }
        hold(sizeof(TypeInfo));
        holdType(t);
        lastClassType_ = doc_.addType(t, false);
        return lastClassType_;
    }

    // The object record whose record type byte was just read; returns the object's index. Inlined
    // into the value loop, so that the common records (arrays) take a single dispatch.
    [[gnu::always_inline]] std::uint32_t readObjectRecord(std::uint8_t type, int depth) {
        if (depth > limits_.maxDepth) src_.fail("records nested too deeply");
        switch (static_cast<RecordType>(type)) {
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                const std::int32_t id = src_.i32();
                const std::int32_t length = src_.i32();
                const bool strings = type == static_cast<std::uint8_t>(RecordType::ArraySingleString);
                return readArray(id, strings ? stringType_ : objectType_, length, depth);
            }
            case RecordType::ArraySinglePrimitive: {
                const std::int32_t id = src_.i32();
                const std::int32_t length = src_.i32();
                const PrimitiveType p = readPrimitiveType();
                return readArray(id, primitiveTypeIndex(p), length, depth);
            }
            case RecordType::BinaryObjectString: return readString();
            case RecordType::ClassWithId: return readClassWithId(depth);
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes: return readClassRecord(static_cast<RecordType>(type), depth);
            case RecordType::BinaryArray: return readBinaryArray(depth);
            default: unexpected(type, "where an object was expected");
        }
    }

    std::uint32_t readString() {
        const std::int32_t id = src_.i32();
        const std::string_view text = src_.lengthPrefixed(limits_.maxStringBytes);
        countObject();
        const std::uint32_t index = doc_.addString(text);
        registerObject(id, index);
        return index;
    }

    [[gnu::noinline]] std::uint32_t readClassWithId(int depth) {
        const std::int32_t id = src_.i32();
        const std::int32_t metadataId = src_.i32();
        const std::uint32_t* classIndex = classesById_.find(metadataId);
        if (!classIndex) src_.fail("ClassWithId names class metadata " + std::to_string(metadataId) + ", which is not defined");
        return readClassObject(*classIndex, id, depth);
    }

    [[gnu::noinline]] std::uint32_t readBinaryArray(int depth) {
        const std::int32_t id = src_.i32();
        const std::uint8_t arrayType = src_.u8();
        const std::int32_t rank = src_.i32();
        if ((arrayType != static_cast<std::uint8_t>(BinaryArrayType::Single) &&
             arrayType != static_cast<std::uint8_t>(BinaryArrayType::Jagged)) ||
            rank != 1)
            src_.fail("only one-dimensional arrays with a lower bound of 0 are supported");
        const std::int32_t length = src_.i32();
        TypeInfo element;
        element.binaryType = readBinaryType();
        readAdditionalInfo(element);
        return readArray(id, typeIndex(element), length, depth);
    }

    [[gnu::noinline]] std::uint32_t readClassRecord(RecordType type, int depth) {
        const bool withTypes = type == RecordType::ClassWithMembersAndTypes || type == RecordType::SystemClassWithMembersAndTypes;
        const bool withLibrary = type == RecordType::ClassWithMembersAndTypes || type == RecordType::ClassWithMembers;
        const std::int32_t id = src_.i32();
        ClassInfo info;
        info.name = src_.lengthPrefixed(limits_.maxStringBytes);
        const std::int32_t count = src_.i32();
        if (count < 0 || static_cast<std::uint32_t>(count) > limits_.maxMembers)
            src_.fail("class " + info.name + " declares " + std::to_string(count) + " members");
        // Each member name takes at least one byte, so a count beyond the input is a lie.
        src_.need(static_cast<std::size_t>(count));
        hold(sizeof(ClassInfo) + heldBytes(info.name) + static_cast<std::size_t>(count) * sizeof(MemberInfo));
        info.members.resize(static_cast<std::size_t>(count));
        for (MemberInfo& m : info.members) {
            m.name = src_.lengthPrefixed(limits_.maxStringBytes);
            hold(heldBytes(m.name));
        }
        if (withTypes) {
            for (MemberInfo& m : info.members) m.type.binaryType = readBinaryType();
            for (MemberInfo& m : info.members) {
                readAdditionalInfo(m.type);
                holdType(m.type);
            }
        } else {
            const ClassInfo* known = options_.knownClass ? options_.knownClass(info.name) : nullptr;
            if (!known) src_.fail("class " + info.name + " comes without member types and is not a known class");
            for (MemberInfo& m : info.members) {
                const int i = known->memberIndex(m.name);
                if (i < 0) src_.fail("class " + info.name + " has no member " + m.name);
                m.type = known->members[static_cast<std::size_t>(i)].type;
                holdType(m.type);
            }
        }
        if (withLibrary) info.library = library(src_.i32());
        if (info.library.empty() && withLibrary) src_.fail("class " + info.name + " names a library without a name");
        const std::uint32_t classIndex = doc_.addClass(std::move(info));
        // The object id registered below rejects a second record with the same id, so the class id
        // cannot be taken twice either.
        classesById_.insert(id, classIndex);
        return readClassObject(classIndex, id, depth);
    }

    std::uint32_t readClassObject(std::uint32_t classIndex, std::int32_t id, int depth) {
        const ClassInfo& c = doc_.classInfo(classIndex);  // stable: classes are never moved
        countObject();
        reserveSlots(c.members.size());
        const std::uint32_t index = doc_.addClassObject(classIndex, id < 0);
        registerObject(id, index);
        const std::size_t first = doc_.object(index).first;
        const std::size_t count = c.members.size();
        for (std::size_t i = 0; i < count;) {
            const TypeInfo& t = c.members[i].type;
            if (t.binaryType == BinaryType::Primitive) {
                doc_.slotAt(first + i) = readPrimitive(t.primitive);
                ++i;
            } else {
                i += readValues(first + i, count - i, depth, true);
            }
        }
        return index;
    }

    std::uint32_t readArray(std::int32_t id, std::uint32_t elementType, std::int32_t length, int depth) {
        if (length < 0 || static_cast<std::uint32_t>(length) > limits_.maxArrayLength)
            src_.fail("array length " + std::to_string(length) + " is out of range");
        const auto n = static_cast<std::size_t>(length);
        const BinaryType elementKind = doc_.type(elementType).binaryType;
        const PrimitiveType primitive = doc_.type(elementType).primitive;
        if (elementKind == BinaryType::Primitive) src_.need(n * primitiveSize(primitive));
        countObject();
        reserveSlots(n);
        const std::uint32_t index = doc_.addArray(elementType, static_cast<std::uint32_t>(n));
        registerObject(id, index);
        const std::size_t first = doc_.object(index).first;
        if (elementKind == BinaryType::Primitive) {
            for (std::size_t i = 0; i < n; ++i) doc_.slotAt(first + i) = readPrimitive(primitive);
        } else if (n > 0) {
            readValues(first, n, depth, false);
        }
        return index;
    }

    // Reads value records into the places from `first` on, a null run filling several, until
    // `room` places are filled; with `single`, only the record of one value (a class member).
    // Returns how many places it filled. Nearly all of a stream's records are read here; the tests
    // go in the order of how often the records come in a save file.
    std::size_t readValues(std::size_t first, std::size_t room, int depth, bool single) {
        std::size_t filled = 0;
        for (;;) {
            const std::uint8_t type = src_.u8();
            if (type == static_cast<std::uint8_t>(RecordType::MemberReference)) {
                doc_.slotAt(first + filled) = Slot::ofObject(unresolved);
                pending_.push_back({static_cast<std::uint32_t>(first + filled), src_.i32()});
                ++filled;
            } else if (type == static_cast<std::uint8_t>(RecordType::MemberPrimitiveTyped)) {
                doc_.slotAt(first + filled) = readPrimitive(readPrimitiveType());
                ++filled;
            } else if (type == static_cast<std::uint8_t>(RecordType::ObjectNull)) {
                ++filled;
            } else if (type == static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256)) {
                filled += nullRun(src_.u8(), room - filled);
            } else if (type == static_cast<std::uint8_t>(RecordType::ObjectNullMultiple)) {
                filled += nullRun(src_.i32(), room - filled);
            } else if (type == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
                readLibrary();
                continue;
            } else {
                if (!isObjectRecord(type)) unexpected(type, "where a value was expected");
                const std::uint32_t index = readObjectRecord(type, depth + 1);
                doc_.slotAt(first + filled) = Slot::ofObject(index);
                ++filled;
            }
            if (filled == room || single) return filled;
        }
    }

    std::size_t nullRun(std::int64_t count, std::size_t room) const {
        if (count < 1 || static_cast<std::uint64_t>(count) > room) [[unlikely]]
            src_.fail("a run of " + std::to_string(count) + " nulls does not fit the " + std::to_string(room) +
                      " places left");
        return static_cast<std::size_t>(count);
    }

    std::string_view in_;
    ByteSource src_;
    Document& doc_;
    const ReadOptions& options_;
    const ReadLimits& limits_;
    IdMap objectsById_;
    IdMap classesById_;
    IdMap librariesById_;
    std::vector<std::string_view> libraries_;  // names, as views of the document's kept copies
    struct Reference {
        std::uint32_t slot;  // 32 bits, like Object::first
        std::int32_t id;
    };
    std::vector<Reference> pending_;  // reference slots to resolve at the end
    std::size_t objectCount_ = 0;
    std::size_t held_ = 0;
    std::size_t heldBudget_ = 0;
    std::uint32_t objectType_ = unresolved;
    std::uint32_t stringType_ = unresolved;
    std::uint32_t lastClassType_ = unresolved;
    std::array<std::uint32_t, 19> primitiveTypes_{};
};

}  // namespace

bool readStream(std::string_view bytes, Document& out, std::string& error, const ReadOptions& options) {
    out.clear();
    try {
        StreamReader(bytes, out, options).run();
        return true;
    } catch (const ReadError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading the stream";
    }
    out.clear();
    return false;
}

}  // namespace serial
