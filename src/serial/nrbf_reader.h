// Reads one MS-NRBF stream into a record graph. The input is untrusted: every length, count and depth
// is bounded and anything malformed is a failure with a message, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "serial/record_model.h"

namespace serial {

struct ReadLimits {
    std::size_t maxStreamBytes = std::size_t{16} << 20;
    std::size_t maxStringBytes = std::size_t{1} << 20;
    std::uint32_t maxMembers = 1024;                     // per class
    std::uint32_t maxArrayLength = std::uint32_t{1} << 20;
    std::size_t maxSlots = std::size_t{1} << 20;        // members and elements of all objects together
    std::size_t maxObjects = std::size_t{1} << 20;      // objects and libraries together
    int maxDepth = 64;                                   // records nested inside records
    // What the class descriptions (classes, member names and types, library names) may take in
    // memory: this many bytes per byte of the stream, and a base for small streams.
    std::size_t heldBytesPerStreamByte = 16;
    std::size_t heldBytesBase = std::size_t{64} << 10;
};

struct ReadOptions {
    ReadLimits limits;
    // Member types of a class whose record carries none (ClassWithMembers, SystemClassWithMembers):
    // the class's description by class name, or null when the class is not known, which fails the read.
    std::function<const ClassInfo*(std::string_view className)> knownClass;
};

// Reads the whole of `bytes`, which must be exactly one stream: header, records, message end and
// nothing after. On success `out` holds the graph with every reference resolved and its root set;
// on failure `out` is cleared and `error` says what was wrong and at which byte.
//
// Accepted records: BinaryLibrary, ClassWithId, ClassWithMembersAndTypes, SystemClassWithMembersAndTypes,
// ClassWithMembers and SystemClassWithMembers (with ReadOptions::knownClass), BinaryObjectString,
// ArraySingleObject, ArraySingleString, ArraySinglePrimitive, BinaryArray of rank 1 (Single or Jagged),
// MemberPrimitiveTyped, MemberReference, ObjectNull, ObjectNullMultiple256, ObjectNullMultiple.
// Primitive values of type Char, Decimal, String and Null are refused.
bool readStream(std::string_view bytes, Document& out, std::string& error, const ReadOptions& options = {});

}  // namespace serial
