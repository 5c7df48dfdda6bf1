// The generic object graph of one MS-NRBF stream: classes with typed members, arrays, shared strings,
// primitives, nulls and references. The reader fills it, the writer walks it.
#pragma once

#include <bit>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serial/nrbf_format.h"

namespace serial {

// The declared type of a member or of an array's elements: a BinaryType and its additional info.
//
// Library names are views, never copies: a stream names a library once and refers to it by id from
// every class and member type, so a copy per use would let a long name multiply. The text they view
// lives as long as whatever holds the type: the Document (Document::keepName) or static storage.
struct TypeInfo {
    BinaryType binaryType = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive, PrimitiveArray
    std::string className;                          // SystemClass, Class
    std::string_view library;                       // Class: the library's display name

    static TypeInfo primitiveOf(PrimitiveType p) { return {BinaryType::Primitive, p, {}, {}}; }
    static TypeInfo string() { return {BinaryType::String, PrimitiveType::None, {}, {}}; }
    static TypeInfo object() { return {BinaryType::Object, PrimitiveType::None, {}, {}}; }
    static TypeInfo objectArray() { return {BinaryType::ObjectArray, PrimitiveType::None, {}, {}}; }
    static TypeInfo stringArray() { return {BinaryType::StringArray, PrimitiveType::None, {}, {}}; }
    static TypeInfo primitiveArrayOf(PrimitiveType p) { return {BinaryType::PrimitiveArray, p, {}, {}}; }
    static TypeInfo systemClass(std::string name) {
        return {BinaryType::SystemClass, PrimitiveType::None, std::move(name), {}};
    }
    static TypeInfo classOf(std::string name, std::string_view library) {
        return {BinaryType::Class, PrimitiveType::None, std::move(name), library};
    }

    bool operator==(const TypeInfo&) const = default;
};

struct MemberInfo {
    std::string name;
    TypeInfo type;
};

// A class as a stream describes it. Objects of one class share one ClassInfo; the writer sends the
// description with the first object of the class and refers back to it (ClassWithId) afterwards.
struct ClassInfo {
    std::string name;
    std::string_view library;  // display name of the class's library (a view, as in TypeInfo); empty for the runtime's own classes
    std::vector<MemberInfo> members;

    bool isSystemClass() const { return library.empty(); }
    // Position of the member called `name`, or -1.
    int memberIndex(std::string_view name) const;
};

// One member value or array element: null, a primitive value, or an object of the document.
struct Slot {
    enum class Kind : std::uint8_t { Null, Primitive, Object };

    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::None;
    std::uint32_t object = 0;  // Object: index into Document::objects()
    std::uint64_t bits = 0;    // Primitive: the value's little-endian bytes, zero-extended

    static Slot null() { return {}; }
    static Slot ofObject(std::uint32_t index) { return {Kind::Object, PrimitiveType::None, index, 0}; }
    static Slot ofPrimitive(PrimitiveType p, std::uint64_t bits) { return {Kind::Primitive, p, 0, bits}; }
    static Slot ofInt32(std::int32_t v) { return ofPrimitive(PrimitiveType::Int32, static_cast<std::uint32_t>(v)); }
    static Slot ofBoolean(bool v) { return ofPrimitive(PrimitiveType::Boolean, v ? 1 : 0); }
    static Slot ofByte(std::uint8_t v) { return ofPrimitive(PrimitiveType::Byte, v); }
    static Slot ofSingle(float v) { return ofPrimitive(PrimitiveType::Single, std::bit_cast<std::uint32_t>(v)); }

    bool isNull() const { return kind == Kind::Null; }
    bool isPrimitive(PrimitiveType p) const { return kind == Kind::Primitive && primitive == p; }
    std::int32_t int32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)); }
    bool boolean() const { return bits != 0; }
    std::uint8_t byte() const { return static_cast<std::uint8_t>(bits); }
    float single() const { return std::bit_cast<float>(static_cast<std::uint32_t>(bits)); }
};

struct Object {
    enum class Kind : std::uint8_t { Class, String, Array };

    Kind kind = Kind::Class;
    // Class: a value type (a struct). Where a typed member holds it, it is written inline with a
    // negative id; where an object-typed member or element holds it, it is boxed and referenced.
    bool valueType = false;
    std::int32_t id = 0;            // the id the stream gave it (reader); the writer numbers anew
    std::uint32_t classIndex = 0;   // Class: index into Document::classes()
    std::uint32_t elementType = 0;  // Array: index into Document::types()
    std::uint32_t first = 0;        // Class, Array: first slot; String: offset into the text pool
    std::uint32_t count = 0;        // Class: member count; Array: length; String: byte length
};

// One stream's graph. Objects, slots and text live in flat pools and refer to each other by index, so
// building and reading a graph costs a handful of allocations, not one per member.
class Document {
public:
    Document() = default;
    // Copies would point into each other's class storage; moves keep it and leave an empty graph.
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    Document(Document&& other) noexcept { *this = std::move(other); }
    Document& operator=(Document&& other) noexcept;

    // Classes. The pointer form keeps a description that outlives the document (the game's fixed
    // classes) without copying it.
    std::uint32_t addClass(ClassInfo info);
    std::uint32_t addClass(const ClassInfo* info);
    // Element types of arrays; equal types share one index unless `shareEqual` is false.
    std::uint32_t addType(const TypeInfo& type, bool shareEqual = true);
    // A copy of `name` that lives as long as the document (moves included), for library names.
    std::string_view keepName(std::string_view name) { return names_.emplace_back(name); }

    // Objects. Slots of a new class object or array start as nulls.
    std::uint32_t addClassObject(std::uint32_t classIndex, bool valueType = false);
    std::uint32_t addArray(std::uint32_t elementType, std::uint32_t length);
    std::uint32_t addString(std::string_view text);
    // One string object per distinct text, so repeated texts are written once and referenced.
    std::uint32_t internString(std::string_view text);

    void set(std::uint32_t object, std::uint32_t index, Slot slot) { slots_[objects_[object].first + index] = slot; }
    void setRoot(std::uint32_t object) { root_ = object; }
    void setId(std::uint32_t object, std::int32_t id) { objects_[object].id = id; }
    void reserve(std::size_t objects, std::size_t slots, std::size_t textBytes);
    // Empties the graph and keeps the pools' memory for the next one.
    void clear();
    std::size_t slotCapacity() const { return slots_.capacity(); }

    std::uint32_t root() const { return root_; }
    std::size_t objectCount() const { return objects_.size(); }
    std::size_t slotCount() const { return slotCount_; }
    std::size_t textBytes() const { return text_.size(); }
    const Object& object(std::uint32_t index) const { return objects_[index]; }
    const ClassInfo& classInfo(std::uint32_t classIndex) const { return *classes_[classIndex]; }
    std::size_t classCount() const { return classes_.size(); }
    const TypeInfo& type(std::uint32_t typeIndex) const { return types_[typeIndex]; }
    const ClassInfo& classOf(const Object& object) const { return *classes_[object.classIndex]; }
    const TypeInfo& elementTypeOf(const Object& array) const { return types_[array.elementType]; }
    std::span<const Slot> slots(const Object& object) const {
        return {slots_.data() + object.first, object.kind == Object::Kind::String ? 0 : object.count};
    }
    std::string_view text(const Object& string) const { return std::string_view(text_).substr(string.first, string.count); }
    // The member called `name` of a class object, or null.
    const Slot* member(const Object& object, std::string_view name) const;

    // Raw slot access for the reader, which fills slots as records arrive.
    Slot& slotAt(std::size_t index) { return slots_[index]; }

private:
    // A new object of the kind, the rest of it zero, at the end of the objects.
    Object& pushObject(Object::Kind kind);
    // Hands out `n` null slots after the used ones; returns the first one's index.
    std::uint32_t appendSlots(std::size_t n);
    void growSlots(std::size_t n);
    void growInternTable();

    std::vector<const ClassInfo*> classes_;
    std::deque<ClassInfo> ownedClasses_;  // stable addresses for classes_
    std::deque<std::string> names_;       // stable texts for keepName
    std::vector<TypeInfo> types_;
    std::vector<Object> objects_;
    // The slots of all objects are slots_[0, slotCount_). The rest is kept null, so that a new
    // object's slots are ready without filling them one by one; clear() nulls the used part again.
    std::vector<Slot> slots_;
    std::size_t slotCount_ = 0;
    std::string text_;
    // Open addressing under the process's keyed hash (texts may be players' names): object index + 1,
    // 0 = empty.
    std::vector<std::uint32_t> internTable_;
    std::size_t internCount_ = 0;
    std::uint32_t root_ = 0;
};

// The adders run once per record a stream holds, so they are inline. Objects are filled in place:
// a whole Object copied from a temporary that was just written field by field stalls the CPU.

inline Object& Document::pushObject(Object::Kind kind) {
    Object& o = objects_.emplace_back();
    o.kind = kind;
    return o;
}

inline std::uint32_t Document::appendSlots(std::size_t n) {
    if (n > slots_.size() - slotCount_) growSlots(n);
    const std::size_t first = slotCount_;
    slotCount_ += n;
    return static_cast<std::uint32_t>(first);
}

inline std::uint32_t Document::addClassObject(std::uint32_t classIndex, bool valueType) {
    const auto count = static_cast<std::uint32_t>(classes_[classIndex]->members.size());
    const std::uint32_t first = appendSlots(count);
    Object& o = pushObject(Object::Kind::Class);
    o.valueType = valueType;
    o.classIndex = classIndex;
    o.first = first;
    o.count = count;
    return static_cast<std::uint32_t>(objects_.size() - 1);
}

inline std::uint32_t Document::addArray(std::uint32_t elementType, std::uint32_t length) {
    const std::uint32_t first = appendSlots(length);
    Object& o = pushObject(Object::Kind::Array);
    o.elementType = elementType;
    o.first = first;
    o.count = length;
    return static_cast<std::uint32_t>(objects_.size() - 1);
}

inline std::uint32_t Document::addString(std::string_view value) {
    const auto first = static_cast<std::uint32_t>(text_.size());
    text_.append(value);
    Object& o = pushObject(Object::Kind::String);
    o.first = first;
    o.count = static_cast<std::uint32_t>(value.size());
    return static_cast<std::uint32_t>(objects_.size() - 1);
}

}  // namespace serial
