// The MS-NRBF vocabulary: record, binary-type and primitive-type numbers, and the byte layout of each
// record this layer reads or writes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace serial {

// All integers are little-endian; INT32 is 4 bytes, a string is a LengthPrefixedString: its UTF-8
// byte count in 7-bit groups (low group first, high bit = more follows, 1 to 5 bytes, the fifth
// holding at most 3 bits), then the bytes.
//
//   SerializedStreamHeader (0)          u8 0, i32 rootId, i32 headerId (-1), i32 major (1), i32 minor (0)
//   ClassWithId (1)                     u8 1, i32 objectId, i32 metadataId (object id of the record that
//                                       first carried this class), member values
//   SystemClassWithMembers (2)          u8 2, ClassInfo, member values (types known to the reader)
//   ClassWithMembers (3)                u8 3, ClassInfo, i32 libraryId, member values (types known)
//   SystemClassWithMembersAndTypes (4)  u8 4, ClassInfo, MemberTypeInfo, member values
//   ClassWithMembersAndTypes (5)        u8 5, ClassInfo, MemberTypeInfo, i32 libraryId, member values
//   BinaryObjectString (6)              u8 6, i32 objectId, string
//   BinaryArray (7)                     u8 7, i32 objectId, u8 BinaryArrayType, i32 rank, i32 length[rank],
//                                       (i32 lowerBound[rank] for the *Offset kinds), u8 BinaryType,
//                                       additional type info, elements
//   MemberPrimitiveTyped (8)            u8 8, u8 PrimitiveType, raw value
//   MemberReference (9)                 u8 9, i32 idRef
//   ObjectNull (10)                     u8 10
//   MessageEnd (11)                     u8 11
//   BinaryLibrary (12)                  u8 12, i32 libraryId, string libraryName
//   ObjectNullMultiple256 (13)          u8 13, u8 nullCount
//   ObjectNullMultiple (14)             u8 14, i32 nullCount
//   ArraySinglePrimitive (15)           u8 15, i32 objectId, i32 length, u8 PrimitiveType, raw values
//   ArraySingleObject (16)              u8 16, i32 objectId, i32 length, elements
//   ArraySingleString (17)              u8 17, i32 objectId, i32 length, elements
//
//   ClassInfo        i32 objectId, string name, i32 memberCount, string memberName[memberCount]
//   MemberTypeInfo   u8 BinaryType[memberCount], then per member its additional info:
//                    Primitive, PrimitiveArray: u8 PrimitiveType; SystemClass: string className;
//                    Class: string className, i32 libraryId; String, Object, *Array: nothing
//
// A member value of a Primitive member is its raw value; every other member value, and every element
// of a non-primitive array, is one record: a null record (a run of nulls may cover several elements),
// a MemberReference, a BinaryObjectString, a MemberPrimitiveTyped, or a nested class or array record.
// BinaryLibrary records may stand before any record that needs them, also between member values.

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// None is this layer's "no primitive type"; it never appears in a stream.
enum class PrimitiveType : std::uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class BinaryArrayType : std::uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// Byte size of a fixed-size primitive; 0 for the types this layer does not carry (Char, Decimal,
// Null, String), which readers reject and writers refuse.
constexpr std::size_t primitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        default: return 0;
    }
}

const char* primitiveName(PrimitiveType type);
const char* binaryTypeName(BinaryType type);
const char* recordTypeName(RecordType type);

}  // namespace serial
