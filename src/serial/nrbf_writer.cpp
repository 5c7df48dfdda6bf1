// The MS-NRBF stream writer: see nrbf_writer.h for the numbering and record choices.
#include "serial/nrbf_writer.h"

#include <climits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "serial/byte_io.h"

namespace serial {

namespace {

class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Inline value types nest; a graph deeper than this is refused rather than recursed into.
constexpr int maxNesting = 64;

bool isArrayType(BinaryType t) {
    return t == BinaryType::ObjectArray || t == BinaryType::StringArray || t == BinaryType::PrimitiveArray;
}

class StreamWriter {
public:
    StreamWriter(const Document& doc, std::string& out)
        : doc_(doc),
          sink_(out, doc.objectCount() * 12 + doc.slotCount() * 5 + doc.textBytes()),
          ids_(doc.objectCount(), 0),
          classRecordId_(doc.classCount(), 0) {
        queue_.reserve(doc.objectCount());
    }

    void run() {
        if (doc_.objectCount() == 0 || doc_.root() >= doc_.objectCount()) throw WriteError("the document has no root object");
        bool isNew = false;
        const std::int32_t rootId = requestId(doc_.root(), isNew);
        sink_.u8(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
        sink_.i32(rootId);
        sink_.i32(-1);
        sink_.i32(1);
        sink_.i32(0);
        queue_.push_back(doc_.root());
        for (std::size_t head = 0; head < queue_.size(); ++head) writeTopLevel(queue_[head]);
        sink_.u8(static_cast<std::uint8_t>(RecordType::MessageEnd));
        sink_.finish();
    }

private:
    std::int32_t nextNumber() {
        if (counter_ == INT_MAX) throw WriteError("too many objects for 32-bit ids");
        return counter_++;
    }

    std::int32_t requestId(std::uint32_t object, bool& isNew) {
        if (lastWasObject_ && lastObject_ == object) {
            isNew = false;
            return ids_[object];
        }
        const std::int32_t number = nextNumber();
        lastWasObject_ = true;
        lastObject_ = object;
        isNew = ids_[object] == 0;
        if (isNew) ids_[object] = number;
        return ids_[object];
    }

    std::int32_t requestLibrary(std::string_view name) {
        for (const auto& [known, id] : libraries_)
            if (known == name) return id;
        const std::int32_t id = nextNumber();
        lastWasObject_ = false;
        libraries_.emplace_back(name, id);
        sink_.u8(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
        sink_.i32(id);
        sink_.lengthPrefixed(name);
        return id;
    }

    std::int32_t libraryId(std::string_view name) const {
        for (const auto& [known, id] : libraries_)
            if (known == name) return id;
        throw WriteError("library " + std::string(name) + " used before it was written");
    }

    // The library a standard writer asks for when it meets this object.
    std::string_view libraryOf(const Object& o) const {
        if (o.kind == Object::Kind::Class) return doc_.classOf(o).library;
        if (o.kind == Object::Kind::Array) {
            const TypeInfo& e = doc_.elementTypeOf(o);
            if (e.binaryType == BinaryType::Class) return e.library;
        }
        return {};
    }

    // Why a declared type cannot be written, or null when it can.
    static const char* typeProblem(const TypeInfo& t) {
        switch (t.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                return primitiveSize(t.primitive) == 0 ? "primitive type that cannot be written" : nullptr;
            case BinaryType::SystemClass: return t.className.empty() ? "system class type without a name" : nullptr;
            case BinaryType::Class:
                return t.className.empty() || t.library.empty() ? "class type without a name or library" : nullptr;
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray: return nullptr;
        }
        return "unknown binary type";
    }

    // Asked for every member and element written, hence inline.
    [[gnu::always_inline]] bool fits(const TypeInfo& t, const Slot& s) const {
        if (s.kind == Slot::Kind::Object && s.object >= doc_.objectCount()) return false;
        if (t.binaryType == BinaryType::Object)
            return s.kind != Slot::Kind::Primitive || primitiveSize(s.primitive) > 0;
        if (s.kind == Slot::Kind::Primitive) {
            if (t.binaryType == BinaryType::Primitive) return s.primitive == t.primitive;
            return t.binaryType == BinaryType::Object && primitiveSize(s.primitive) > 0;
        }
        if (s.kind == Slot::Kind::Null) return t.binaryType != BinaryType::Primitive;
        const Object& o = doc_.object(s.object);
        const auto arrayOf = [&](BinaryType element, PrimitiveType p = PrimitiveType::None) {
            if (o.kind != Object::Kind::Array) return false;
            const TypeInfo& e = doc_.elementTypeOf(o);
            return e.binaryType == element && e.primitive == p;
        };
        switch (t.binaryType) {
            case BinaryType::Primitive: return false;
            case BinaryType::String: return o.kind == Object::Kind::String;
            case BinaryType::Object: return true;
            case BinaryType::SystemClass:
            case BinaryType::Class: return o.kind != Object::Kind::String;
            case BinaryType::ObjectArray: return arrayOf(BinaryType::Object);
            case BinaryType::StringArray: return arrayOf(BinaryType::String);
            case BinaryType::PrimitiveArray: return arrayOf(BinaryType::Primitive, t.primitive);
        }
        return false;
    }

    void writeAdditionalInfo(const TypeInfo& t) {
        switch (t.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: sink_.u8(static_cast<std::uint8_t>(t.primitive)); break;
            case BinaryType::SystemClass: sink_.lengthPrefixed(t.className); break;
            case BinaryType::Class:
                sink_.lengthPrefixed(t.className);
                sink_.i32(libraryId(t.library));
                break;
            default: break;
        }
    }

    void writeTopLevel(std::uint32_t index) {
        const Object& o = doc_.object(index);
        if (std::string_view lib = libraryOf(o); !lib.empty()) requestLibrary(lib);
        writeObject(index, ids_[index], 0);
    }

    void writeObject(std::uint32_t index, std::int32_t id, int depth) {
        const Object& o = doc_.object(index);
        switch (o.kind) {
            case Object::Kind::Class: writeClassObject(index, id, depth); break;
            case Object::Kind::Array: writeArray(index, id, depth); break;
            case Object::Kind::String:
                sink_.u8(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
                sink_.i32(id);
                sink_.lengthPrefixed(doc_.text(o));
                break;
        }
    }

    void writeClassObject(std::uint32_t index, std::int32_t id, int depth) {
        if (depth > maxNesting) throw WriteError("value types nested too deeply");
        const Object& o = doc_.object(index);
        const ClassInfo& c = doc_.classOf(o);
        const std::span<const Slot> slots = doc_.slots(o);

        // Libraries first: a standard writer looks up the library of every member's value (or of
        // its declared class when it is null) before it writes the class record.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const MemberInfo& m = c.members[i];
            const char* problem = typeProblem(m.type);
            if (!problem && !fits(m.type, slots[i])) problem = "value does not fit its declared type";
            if (problem) throw WriteError("member " + m.name + " of " + c.name + ": " + problem);
            std::string_view lib;
            if (slots[i].kind == Slot::Kind::Object) lib = libraryOf(doc_.object(slots[i].object));
            else if (slots[i].isNull() && m.type.binaryType == BinaryType::Class) lib = m.type.library;
            if (!lib.empty()) requestLibrary(lib);
        }
        if (!c.isSystemClass()) requestLibrary(c.library);
        for (const MemberInfo& m : c.members)
            if (m.type.binaryType == BinaryType::Class) requestLibrary(m.type.library);

        std::int32_t& firstRecord = classRecordId_[o.classIndex];
        if (firstRecord != 0) {
            sink_.u8(static_cast<std::uint8_t>(RecordType::ClassWithId));
            sink_.i32(id);
            sink_.i32(firstRecord);
        } else {
            sink_.u8(static_cast<std::uint8_t>(c.isSystemClass() ? RecordType::SystemClassWithMembersAndTypes
                                                                 : RecordType::ClassWithMembersAndTypes));
            sink_.i32(id);
            sink_.lengthPrefixed(c.name);
            sink_.i32(static_cast<std::int32_t>(c.members.size()));
            for (const MemberInfo& m : c.members) sink_.lengthPrefixed(m.name);
            for (const MemberInfo& m : c.members) sink_.u8(static_cast<std::uint8_t>(m.type.binaryType));
            for (const MemberInfo& m : c.members) writeAdditionalInfo(m.type);
            if (!c.isSystemClass()) sink_.i32(libraryId(c.library));
            firstRecord = id;
        }

        for (std::size_t i = 0; i < slots.size(); ++i) {
            const TypeInfo& t = c.members[i].type;
            const Slot s = slots[i];
            switch (s.kind) {
                case Slot::Kind::Primitive:
                    if (t.binaryType != BinaryType::Primitive) {
                        sink_.u8(static_cast<std::uint8_t>(RecordType::MemberPrimitiveTyped));
                        sink_.u8(static_cast<std::uint8_t>(s.primitive));
                    }
                    sink_.raw(s.bits, primitiveSize(s.primitive));
                    break;
                case Slot::Kind::Null: sink_.u8(static_cast<std::uint8_t>(RecordType::ObjectNull)); break;
                case Slot::Kind::Object: writeObjectSlot(s.object, t.binaryType != BinaryType::Object, depth); break;
            }
        }
    }

    // An object in a member or element: strings inline the first time, value types inline where
    // the declared type is not Object, everything else by reference and written later.
    void writeObjectSlot(std::uint32_t index, bool typedSlot, int depth) {
        const Object& o = doc_.object(index);
        bool isNew = false;
        if (o.kind == Object::Kind::Class && o.valueType && typedSlot) {
            const std::int32_t id = -nextNumber();
            if (!doc_.classOf(o).isSystemClass()) requestLibrary(doc_.classOf(o).library);
            writeClassObject(index, id, depth + 1);
            return;
        }
        const std::int32_t id = requestId(index, isNew);
        if (o.kind == Object::Kind::String && isNew) {
            sink_.u8(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
            sink_.i32(id);
            sink_.lengthPrefixed(doc_.text(o));
            return;
        }
        if (isNew) queue_.push_back(index);
        sink_.u8(static_cast<std::uint8_t>(RecordType::MemberReference));
        sink_.i32(id);
    }

    void flushNulls(std::uint32_t& pending) {
        if (pending == 0) return;
        if (pending == 1) {
            sink_.u8(static_cast<std::uint8_t>(RecordType::ObjectNull));
        } else if (pending < 256) {
            sink_.u8(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256));
            sink_.u8(static_cast<std::uint8_t>(pending));
        } else {
            sink_.u8(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple));
            sink_.i32(static_cast<std::int32_t>(pending));
        }
        pending = 0;
    }

    void writeArray(std::uint32_t index, std::int32_t id, int depth) {
        const Object& o = doc_.object(index);
        const TypeInfo& e = doc_.elementTypeOf(o);
        const std::span<const Slot> slots = doc_.slots(o);
        if (const char* problem = typeProblem(e)) throw WriteError(std::string("array element type: ") + problem);
        if (o.count > static_cast<std::uint32_t>(INT_MAX)) throw WriteError("array too long");
        const auto length = static_cast<std::int32_t>(o.count);

        switch (e.binaryType) {
            case BinaryType::Primitive: {
                sink_.u8(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
                sink_.i32(id);
                sink_.i32(length);
                sink_.u8(static_cast<std::uint8_t>(e.primitive));
                const std::size_t size = primitiveSize(e.primitive);
                for (const Slot& s : slots) {
                    if (!s.isPrimitive(e.primitive))
                        throw WriteError(std::string("element of a ") + primitiveName(e.primitive) + " array is not one");
                    sink_.raw(s.bits, size);
                }
                return;
            }
            case BinaryType::Object:
            case BinaryType::String:
                sink_.u8(static_cast<std::uint8_t>(e.binaryType == BinaryType::Object ? RecordType::ArraySingleObject
                                                                                      : RecordType::ArraySingleString));
                sink_.i32(id);
                sink_.i32(length);
                break;
            default:
                sink_.u8(static_cast<std::uint8_t>(RecordType::BinaryArray));
                sink_.i32(id);
                sink_.u8(static_cast<std::uint8_t>(isArrayType(e.binaryType) ? BinaryArrayType::Jagged
                                                                              : BinaryArrayType::Single));
                sink_.i32(1);
                sink_.i32(length);
                sink_.u8(static_cast<std::uint8_t>(e.binaryType));
                writeAdditionalInfo(e);
                break;
        }

        std::uint32_t pending = 0;
        for (const Slot& s : slots) {
            if (!fits(e, s)) throw WriteError("array element does not fit the element type");
            if (s.isNull()) {
                ++pending;
                continue;
            }
            flushNulls(pending);
            if (s.kind == Slot::Kind::Primitive) {
                sink_.u8(static_cast<std::uint8_t>(RecordType::MemberPrimitiveTyped));
                sink_.u8(static_cast<std::uint8_t>(s.primitive));
                sink_.raw(s.bits, primitiveSize(s.primitive));
            } else {
                writeObjectSlot(s.object, e.binaryType != BinaryType::Object, depth);
            }
        }
        flushNulls(pending);
    }

    const Document& doc_;
    detail::ByteSink sink_;
    std::vector<std::int32_t> ids_;            // by object index; 0 = no id yet
    std::vector<std::int32_t> classRecordId_;  // by class index: id of the record that described it
    std::vector<std::pair<std::string_view, std::int32_t>> libraries_;
    std::vector<std::uint32_t> queue_;
    std::int32_t counter_ = 1;
    bool lastWasObject_ = false;
    std::uint32_t lastObject_ = 0;
};

}  // namespace

bool writeStream(const Document& doc, std::string& out, std::string& error) {
    const std::size_t mark = out.size();
    try {
        StreamWriter(doc, out).run();
        return true;
    } catch (const WriteError& e) {
        out.resize(mark);
        error = e.what();
        return false;
    }
}

}  // namespace serial
