// The record model's pools and lookups: see record_model.h.
#include "serial/record_model.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "serial/keyed_hash.h"

namespace serial {

static_assert(std::is_trivially_copyable_v<Slot>, "Document::clear() nulls slots as bytes");

const char* primitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::None: return "none";
        case PrimitiveType::Boolean: return "Boolean";
        case PrimitiveType::Byte: return "Byte";
        case PrimitiveType::Char: return "Char";
        case PrimitiveType::Decimal: return "Decimal";
        case PrimitiveType::Double: return "Double";
        case PrimitiveType::Int16: return "Int16";
        case PrimitiveType::Int32: return "Int32";
        case PrimitiveType::Int64: return "Int64";
        case PrimitiveType::SByte: return "SByte";
        case PrimitiveType::Single: return "Single";
        case PrimitiveType::TimeSpan: return "TimeSpan";
        case PrimitiveType::DateTime: return "DateTime";
        case PrimitiveType::UInt16: return "UInt16";
        case PrimitiveType::UInt32: return "UInt32";
        case PrimitiveType::UInt64: return "UInt64";
        case PrimitiveType::Null: return "Null";
        case PrimitiveType::String: return "String";
    }
    return "unknown primitive type";
}

const char* binaryTypeName(BinaryType type) {
    switch (type) {
        case BinaryType::Primitive: return "Primitive";
        case BinaryType::String: return "String";
        case BinaryType::Object: return "Object";
        case BinaryType::SystemClass: return "SystemClass";
        case BinaryType::Class: return "Class";
        case BinaryType::ObjectArray: return "ObjectArray";
        case BinaryType::StringArray: return "StringArray";
        case BinaryType::PrimitiveArray: return "PrimitiveArray";
    }
    return "unknown binary type";
}

const char* recordTypeName(RecordType type) {
    switch (type) {
        case RecordType::SerializedStreamHeader: return "SerializedStreamHeader";
        case RecordType::ClassWithId: return "ClassWithId";
        case RecordType::SystemClassWithMembers: return "SystemClassWithMembers";
        case RecordType::ClassWithMembers: return "ClassWithMembers";
        case RecordType::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
        case RecordType::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
        case RecordType::BinaryObjectString: return "BinaryObjectString";
        case RecordType::BinaryArray: return "BinaryArray";
        case RecordType::MemberPrimitiveTyped: return "MemberPrimitiveTyped";
        case RecordType::MemberReference: return "MemberReference";
        case RecordType::ObjectNull: return "ObjectNull";
        case RecordType::MessageEnd: return "MessageEnd";
        case RecordType::BinaryLibrary: return "BinaryLibrary";
        case RecordType::ObjectNullMultiple256: return "ObjectNullMultiple256";
        case RecordType::ObjectNullMultiple: return "ObjectNullMultiple";
        case RecordType::ArraySinglePrimitive: return "ArraySinglePrimitive";
        case RecordType::ArraySingleObject: return "ArraySingleObject";
        case RecordType::ArraySingleString: return "ArraySingleString";
    }
    return "unknown record type";
}

int ClassInfo::memberIndex(std::string_view memberName) const {
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].name == memberName) return static_cast<int>(i);
    return -1;
}

std::uint32_t Document::addClass(ClassInfo info) {
    ownedClasses_.push_back(std::move(info));
    classes_.push_back(&ownedClasses_.back());
    return static_cast<std::uint32_t>(classes_.size() - 1);
}

std::uint32_t Document::addClass(const ClassInfo* info) {
    classes_.push_back(info);
    return static_cast<std::uint32_t>(classes_.size() - 1);
}

std::uint32_t Document::addType(const TypeInfo& type, bool shareEqual) {
    if (shareEqual)
        for (std::size_t i = 0; i < types_.size(); ++i)
            if (types_[i] == type) return static_cast<std::uint32_t>(i);
    types_.push_back(type);
    return static_cast<std::uint32_t>(types_.size() - 1);
}

void Document::growInternTable() {
    std::vector<std::uint32_t> old = std::move(internTable_);
    internTable_.assign(old.empty() ? 64 : old.size() * 2, 0);
    const std::size_t mask = internTable_.size() - 1;
    for (std::uint32_t entry : old) {
        if (entry == 0) continue;
        std::size_t i = detail::textHash(text(objects_[entry - 1])) & mask;
        while (internTable_[i] != 0) i = (i + 1) & mask;
        internTable_[i] = entry;
    }
}

std::uint32_t Document::internString(std::string_view value) {
    if ((internCount_ + 1) * 2 > internTable_.size()) growInternTable();
    const std::size_t mask = internTable_.size() - 1;
    std::size_t i = detail::textHash(value) & mask;
    while (internTable_[i] != 0) {
        const std::uint32_t index = internTable_[i] - 1;
        if (text(objects_[index]) == value) return index;
        i = (i + 1) & mask;
    }
    const std::uint32_t index = addString(value);
    internTable_[i] = index + 1;
    ++internCount_;
    return index;
}

Document& Document::operator=(Document&& other) noexcept {
    if (this == &other) return *this;
    classes_ = std::move(other.classes_);
    ownedClasses_ = std::move(other.ownedClasses_);
    names_ = std::move(other.names_);
    types_ = std::move(other.types_);
    objects_ = std::move(other.objects_);
    slots_ = std::move(other.slots_);
    slotCount_ = std::exchange(other.slotCount_, 0);
    text_ = std::move(other.text_);
    internTable_ = std::move(other.internTable_);
    internCount_ = std::exchange(other.internCount_, 0);
    root_ = std::exchange(other.root_, 0);
    other.clear();
    return *this;
}

void Document::reserve(std::size_t objects, std::size_t slots, std::size_t textBytes) {
    objects_.reserve(objects);
    slots_.reserve(slots);
    text_.reserve(textBytes);
}

void Document::growSlots(std::size_t n) {
    slots_.resize(std::max({slotCount_ + n, 2 * slots_.size(), std::size_t{64}}));
}

void Document::clear() {
    classes_.clear();
    ownedClasses_.clear();
    names_.clear();
    types_.clear();
    objects_.clear();
    // A null slot is all zero bytes.
    if (slotCount_ > 0) std::memset(static_cast<void*>(slots_.data()), 0, slotCount_ * sizeof(Slot));
    slotCount_ = 0;
    text_.clear();
    internTable_.clear();
    internCount_ = 0;
    root_ = 0;
}

const Slot* Document::member(const Object& object, std::string_view name) const {
    if (object.kind != Object::Kind::Class) return nullptr;
    const int i = classes_[object.classIndex]->memberIndex(name);
    return i < 0 ? nullptr : &slots_[object.first + static_cast<std::size_t>(i)];
}

}  // namespace serial
