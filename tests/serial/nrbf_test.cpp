// The MS-NRBF reader and writer on generic graphs: numbering, null runs, the record forms other
// writers produce, and the reader's refusals of malformed and oversized input.
#include <gtest/gtest.h>

#include <string>

#include "serial/nrbf_reader.h"
#include "serial/nrbf_writer.h"
#include "serial/stream_bytes.h"

namespace {

using namespace serial;
using testing_support::bytes;
using testing_support::cat;
using testing_support::f32;
using testing_support::i32;
using testing_support::str;

// Checks a reader and writer of the .NET binary serialization format against byte streams
// assembled by hand. Graphs are built as a Document, written, read back and compared as text
// through render(), while the exact layout is compared byte for byte. The helpers written(),
// readBack() and readError() each check success or failure themselves, so a test can use their
// result directly. The later tests feed the reader forms that this writer doesn't produce, then
// damaged streams and streams over its limits, and expect a named error and an empty document.
const std::string lib = "Lib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
// One record byte and four 32-bit numbers, 17 bytes in all: root id 1, header id -1, version 1.0.
// Since the root id is fixed here, the root object of each stream below has to carry id 1.
const std::string header = cat({bytes({0x00}), i32(1), i32(-1), i32(1), i32(0)});
// The record that closes a message; a stream without it counts as truncated, and nothing may
// follow it.
const std::string end = bytes({0x0B});

// A readable form of the graph under `index`, for comparing graphs; shared objects appear in full
// each time, and a cycle is cut after a few levels.
std::string render(const Document& d, std::uint32_t index, int depth = 0);

// A primitive is shown as its type and raw bits, so values that would print alike as decimals
// still differ. The depth grows here, on following an object, and nowhere else.
std::string render(const Document& d, const Slot& s, int depth) {
    switch (s.kind) {
        case Slot::Kind::Null: return "null";
        case Slot::Kind::Primitive: return std::string(primitiveName(s.primitive)) + ":" + std::to_string(s.bits);
        case Slot::Kind::Object: return render(d, s.object, depth + 1);
    }
    return "?";
}

std::string render(const Document& d, std::uint32_t index, int depth) {
    // Stops cycles, but also means that differences more than twelve references down are not seen.
    if (depth > 12) return "...";
    const Object& o = d.object(index);
    std::string out;
    switch (o.kind) {
        case Object::Kind::String: return "\"" + std::string(d.text(o)) + "\"";
        case Object::Kind::Class: {
            // Name, library, member names and declared types are all part of the text, so two
            // graphs with equal values but different metadata don't compare as equal.
            const ClassInfo& c = d.classOf(o);
            out = c.name + "@" + std::string(c.library) + "{";
            for (std::size_t i = 0; i < c.members.size(); ++i)
                out += c.members[i].name + ":" + binaryTypeName(c.members[i].type.binaryType) + c.members[i].type.className +
                       "=" + render(d, d.slots(o)[i], depth) + ";";
            return out + "}";
        }
        case Object::Kind::Array: {
            // The element type is printed even for an empty array, which keeps empty arrays of
            // different types apart.
            const TypeInfo& e = d.elementTypeOf(o);
            out = std::string(binaryTypeName(e.binaryType)) + e.className + "[";
            for (const Slot& s : d.slots(o)) out += render(d, s, depth) + ",";
            return out + "]";
        }
    }
    return out;
}

// Uses EXPECT because it returns a value. After a failure the caller goes on with whatever `out`
// holds, so the first error reported is the one to look at.
std::string written(const Document& doc) {
    std::string out, error;
    EXPECT_TRUE(writeStream(doc, out, error)) << error;
    return out;
}

// `options` matters for streams that leave out member types, and for limits; by default the reader
// uses its own.
Document readBack(const std::string& stream, const ReadOptions& options = {}) {
    Document doc;
    std::string error;
    EXPECT_TRUE(readStream(stream, doc, error, options)) << error;
    return doc;
}

// Checks the contract for failure as well: the document must be empty, not filled up to the point
// of the error. Returns the message for the caller to examine.
std::string readError(const std::string& stream, const ReadOptions& options = {}) {
    Document doc;
    std::string error;
    EXPECT_FALSE(readStream(stream, doc, error, options)) << "read a stream that should fail";
    EXPECT_EQ(doc.objectCount(), 0u) << "a failed read leaves an empty document";
    return error;
}

// Reports the first differing byte and both dumps, as a plain comparison of binary strings is hard
// to read.
void expectBytes(const std::string& got, const std::string& expected) {
    EXPECT_EQ(got, expected) << "first difference at byte " << testing_support::firstDifference(got, expected)
                             << "\ngot:\n" << testing_support::hexDump(got) << "\nexpected:\n"
                             << testing_support::hexDump(expected);
}

// A graph that uses every member type, shared strings, inline and boxed value types, repeated
// classes and every kind of array.
Document everyKind() {
    Document d;
    // Static, so the pointer handed to addClass() stays valid after the function has returned the
    // document.
    static const ClassInfo pointInfo{"Geo.Point", "Geo, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null",
                                           {{"x", TypeInfo::primitiveOf(PrimitiveType::Single)},
                                            {"y", TypeInfo::primitiveOf(PrimitiveType::Single)}}};
    const ClassInfo* point = &pointInfo;
    const std::uint32_t pointClass = d.addClass(point);
    // The order of members fixes the slot numbers used below, from 0 for "i" to 14 for "child".
    // Inserting a member in the middle shifts every later d.set() call.
    ClassInfo holder{"Holder", lib,
                     {{"i", TypeInfo::primitiveOf(PrimitiveType::Int32)},
                      {"b", TypeInfo::primitiveOf(PrimitiveType::Boolean)},
                      {"l", TypeInfo::primitiveOf(PrimitiveType::Int64)},
                      {"d", TypeInfo::primitiveOf(PrimitiveType::Double)},
                      {"s", TypeInfo::string()},
                      {"again", TypeInfo::string()},
                      {"none", TypeInfo::string()},
                      {"boxed", TypeInfo::object()},
                      {"here", TypeInfo::classOf("Geo.Point", point->library)},
                      {"there", TypeInfo::classOf("Geo.Point", point->library)},
                      {"things", TypeInfo::objectArray()},
                      {"numbers", TypeInfo::primitiveArrayOf(PrimitiveType::Int32)},
                      {"names", TypeInfo::stringArray()},
                      {"list", TypeInfo::systemClass("System.Collections.Generic.List`1[[Holder, Lib]]")},
                      {"child", TypeInfo::classOf("Holder", lib)}}};
    const std::uint32_t holderClass = d.addClass(std::move(holder));
    // The empty library marks a system class, which is written without a library id, unlike Holder
    // and Geo.Point.
    const std::uint32_t listClass = d.addClass(ClassInfo{"System.Collections.Generic.List`1[[Holder, Lib]]", "",
                                                         {{"_items", TypeInfo::classOf("Holder[]", lib)},
                                                          {"_size", TypeInfo::primitiveOf(PrimitiveType::Int32)}}});
    // A new object on each call. The `true` makes it a value type: written inline where the member
    // is declared as Geo.Point, but boxed where it sits in an object array.
    const auto makePoint = [&](float x, float y) {
        const std::uint32_t p = d.addClassObject(pointClass, true);
        d.set(p, 0, Slot::ofSingle(x));
        d.set(p, 1, Slot::ofSingle(y));
        return p;
    };
    const std::uint32_t root = d.addClassObject(holderClass);
    const std::uint32_t child = d.addClassObject(holderClass);
    // Both holders get the same simple members. Slot 6 is skipped and stays null, and the child's
    // slots from 10 on stay null too, so nulls occur inside classes as well as in arrays.
    for (std::uint32_t h : {root, child}) {
        d.set(h, 0, Slot::ofInt32(h == root ? -7 : 8));
        d.set(h, 1, Slot::ofBoolean(true));
        // Needs more than 32 bits, so a reader or writer that handles only the lower half is
        // caught.
        d.set(h, 2, Slot::ofPrimitive(PrimitiveType::Int64, 0x123456789ABCull));
        // The bits of the double 1.5.
        d.set(h, 3, Slot::ofPrimitive(PrimitiveType::Double, 0x3FF8000000000000ull));
        d.set(h, 4, Slot::ofObject(d.internString("shared")));
        // Interning returns the object made for the same text before, so slots 4 and 5, and the
        // same slots of the other holder, share one string.
        d.set(h, 5, Slot::ofObject(d.internString("shared")));
        // Goes into a member declared as object, so its type has to be written with it. As an
        // Int16 the bits are -2.
        d.set(h, 7, Slot::ofPrimitive(PrimitiveType::Int16, 0xFFFE));
        d.set(h, 8, Slot::ofObject(makePoint(1.5f, -2.0f)));
        d.set(h, 9, Slot::ofObject(makePoint(3.0f, 4.0f)));
    }
    // Elements 3 and 4 are never set and give a run of two nulls between other elements.
    const std::uint32_t things = d.addArray(d.addType(TypeInfo::object()), 6);
    d.set(things, 0, Slot::ofInt32(42));
    d.set(things, 1, Slot::ofObject(d.internString("shared")));
    d.set(things, 2, Slot::ofObject(makePoint(5.0f, 6.0f)));  // boxed: referenced, positive id
    d.set(things, 5, Slot::ofByte(9));
    d.set(root, 10, Slot::ofObject(things));
    const std::uint32_t numbers = d.addArray(d.addType(TypeInfo::primitiveOf(PrimitiveType::Int32)), 3);
    // Gives -1, 0 and 1, so a negative number is among the raw array elements.
    for (std::uint32_t i = 0; i < 3; ++i) d.set(numbers, i, Slot::ofInt32(static_cast<std::int32_t>(i) - 1));
    d.set(root, 11, Slot::ofObject(numbers));
    const std::uint32_t names = d.addArray(d.addType(TypeInfo::string()), 3);
    d.set(names, 0, Slot::ofObject(d.internString("ann")));
    d.set(names, 2, Slot::ofObject(d.internString("shared")));
    d.set(root, 12, Slot::ofObject(names));
    const std::uint32_t list = d.addClassObject(listClass);
    // Four places with one in use, the way a list keeps spare capacity: three nulls follow the
    // child, and _size below says 1.
    const std::uint32_t items = d.addArray(d.addType(TypeInfo::classOf("Holder", lib)), 4);
    d.set(items, 0, Slot::ofObject(child));
    d.set(list, 0, Slot::ofObject(items));
    d.set(list, 1, Slot::ofInt32(1));
    d.set(root, 13, Slot::ofObject(list));
    // The child is already in the list's array, so it is reached by two paths and must be written
    // once and referenced the other time.
    d.set(root, 14, Slot::ofObject(child));
    d.setRoot(root);
    return d;
}

TEST(NrbfStream, ReadingWhatWasWrittenGivesTheSameGraph) {
    const Document original = everyKind();
    const std::string stream = written(original);
    const Document back = readBack(stream);
    // Compared as text because the two documents may number their objects differently.
    EXPECT_EQ(render(back, back.root()), render(original, original.root()));
    // The same graph written again gives the same bytes.
    EXPECT_EQ(written(back), stream);
}

TEST(NrbfStream, EveryPrefixOfAStreamFailsCleanly) {
    const std::string stream = written(everyKind());
    // Starts with the empty prefix and stops one byte short of the whole stream, which is the one
    // length that would succeed.
    for (std::size_t n = 0; n < stream.size(); ++n) {
        Document doc;
        std::string error;
        EXPECT_FALSE(readStream(std::string_view(stream).substr(0, n), doc, error)) << "prefix of " << n << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

TEST(NrbfStream, NoSingleCorruptByteCrashesTheReader) {
    const std::string stream = written(everyKind());
    for (std::size_t i = 0; i < stream.size(); ++i) {
        // The values sit at the edges of a signed byte and of the continuation bit in string
        // lengths, where bad counts and ids are most likely to arise.
        for (int value : {0x00, 0x7F, 0x80, 0xFF}) {
            std::string damaged = stream;
            damaged[i] = static_cast<char>(value);
            Document doc;
            std::string error;
            // Some damage only changes a value and leaves a readable stream, so success is
            // allowed. What is demanded is that the reader returns and gives a message whenever it
            // refuses.
            if (!readStream(damaged, doc, error)) {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

// Root: an object array of `nulls` nulls and then "x".
TEST(NrbfStream, NullRunsTakeTheShortestRecord) {
    struct Case {
        std::uint32_t nulls;
        std::string run;
    };
    // The counts stand on both sides of each change of record: one null takes a single byte, 2 to
    // 255 take a type and a count byte, and from 256 on the count needs four bytes, five in all.
    const Case cases[] = {
        {1, bytes({0x0A})},
        {2, bytes({0x0D, 0x02})},
        {255, bytes({0x0D, 0xFF})},
        {256, cat({bytes({0x0E}), i32(256)})},
        {70000, cat({bytes({0x0E}), i32(70000)})},
    };
    for (const Case& c : cases) {
        Document d;
        // One element more than the nulls; only the last is set, so the run has to be written out
        // before it.
        const std::uint32_t arr = d.addArray(d.addType(TypeInfo::object()), c.nulls + 1);
        d.set(arr, c.nulls, Slot::ofObject(d.addString("x")));
        d.setRoot(arr);
        const std::string stream = written(d);
        // The string gets id 2 whatever the length of the run, because nulls take no object
        // numbers.
        expectBytes(stream, cat({header, bytes({0x10}), i32(1), i32(static_cast<std::int32_t>(c.nulls + 1)), c.run,
                                 bytes({0x06}), i32(2), str("x"), end}));
        const Document back = readBack(stream);
        EXPECT_EQ(render(back, back.root()), render(d, d.root())) << c.nulls << " nulls";
    }
}

// Every request takes a number, except a request for the object asked for just before.
TEST(NrbfStream, RepeatedStringsAreReferencesAndRequestsTakeNumbers) {
    Document d;
    const std::uint32_t arr = d.addArray(d.addType(TypeInfo::string()), 5);
    const char* texts[] = {"a", "a", "b", "a", "c"};
    // Equal texts become the same object here, which is what makes the writer see a repeat.
    for (std::uint32_t i = 0; i < 5; ++i) d.set(arr, i, Slot::ofObject(d.internString(texts[i])));
    d.setRoot(arr);
    // The array is 1. Number 4 goes to the third request for "a" but appears nowhere in the bytes,
    // so the ids in the stream jump from 3 to 5; a writer that numbered only new objects would
    // give "c" the 4.
    expectBytes(written(d), cat({header, bytes({0x11}), i32(1), i32(5),  // ArraySingleString 1, 5 elements
                                 bytes({0x06}), i32(2), str("a"),       // "a" takes 2
                                 bytes({0x09}), i32(2),                 // "a" again, asked just before: no number
                                 bytes({0x06}), i32(3), str("b"),       // "b" takes 3
                                 bytes({0x09}), i32(2),                 // "a" again: takes 4, refers to 2
                                 bytes({0x06}), i32(5), str("c"),       // "c" takes 5
                                 end}));
}

TEST(NrbfStream, WriterRefusesASlotThatDoesNotFitItsType) {
    Document d;
    const std::uint32_t c = d.addClass(ClassInfo{"C", lib, {{"n", TypeInfo::primitiveOf(PrimitiveType::Int32)}}});
    const std::uint32_t o = d.addClassObject(c);
    // A Boolean in a member declared as Int32. The document accepts it, and the mismatch is found
    // on writing.
    d.set(o, 0, Slot::ofBoolean(true));
    d.setRoot(o);
    // Filled beforehand to show that a failed write leaves the caller's string as it was.
    std::string out = "kept", error;
    EXPECT_FALSE(writeStream(d, out, error));
    EXPECT_EQ(out, "kept");
    // The message has to name both the member and the class, so a faulty slot can be found in a
    // large graph.
    EXPECT_NE(error.find("member n of C"), std::string::npos) << error;
}

// Records a standard writer may use although ours does not: classes without member types (known to
// the reader), ObjectNullMultiple, libraries between members, forward references.
TEST(NrbfStream, ReaderAcceptsTheOtherStandardForms) {
    // Lists "first" before "second", while the stream below has them the other way round. The
    // reader must match types by member name: by position it would take the reference record for a
    // raw Int32.
    const ClassInfo known{"Pair", lib,
                          {{"first", TypeInfo::primitiveOf(PrimitiveType::Int32)}, {"second", TypeInfo::object()}}};
    const ClassInfo knownSystem{"System.Box", "", {{"value", TypeInfo::primitiveOf(PrimitiveType::Int32)}}};
    ReadOptions options;
    // Returns pointers to the two locals above, which therefore have to live as long as the
    // options are used. A null answer means the class is not known, and an untyped class is then
    // refused.
    options.knownClass = [&](std::string_view name) -> const ClassInfo* {
        if (name == "Pair") return &known;
        if (name == "System.Box") return &knownSystem;
        return nullptr;
    };
    // The counts must add up: 299 nulls and one System.Box fill the 300 elements. The library
    // record between them is no element and takes no place.
    const std::string stream = cat({
        header,
        bytes({0x0C}), i32(2), str(lib),                                              // BinaryLibrary 2
        bytes({0x03}), i32(1), str("Pair"), i32(2), str("second"), str("first"), i32(2),  // ClassWithMembers, members in another order
        bytes({0x09}), i32(5),                                                        // second: forward reference to 5
        i32(77),                                                                      // first: raw Int32, type known
        bytes({0x10}), i32(5), i32(300),                                              // ArraySingleObject 5, 300 elements
        bytes({0x0E}), i32(299),                                                      // ObjectNullMultiple 299
        bytes({0x0C}), i32(6), str("Other, Version=1.0.0.0"),                         // a library between elements
        bytes({0x02}), i32(7), str("System.Box"), i32(1), str("value"), i32(5),       // SystemClassWithMembers, nested
        end,
    });
    const Document d = readBack(stream, options);
    const Object& root = d.object(d.root());
    // Checks the raw value that comes after the forward reference, which would be misread if the
    // types had been swapped.
    EXPECT_EQ(d.member(root, "first")->int32(), 77);
    const Object& arr = d.object(d.member(root, "second")->object);
    ASSERT_EQ(arr.count, 300u);
    // Index 298 is the last null of the run and 299 the box, so an error of one in the length of
    // the run shows on either side.
    EXPECT_TRUE(d.slots(arr)[298].isNull());
    const Object& box = d.object(d.slots(arr)[299].object);
    EXPECT_EQ(d.classOf(box).name, "System.Box");
    EXPECT_EQ(d.member(box, "value")->int32(), 5);
}

TEST(NrbfStream, ReaderRefusesMalformedStreams) {
    // An array with id 1 and room for one element, which each case adds itself. A lone null there
    // makes it a valid object, so in such cases only the named flaw remains.
    const std::string objectArray = cat({bytes({0x10}), i32(1), i32(1)});
    struct Case {
        const char* what;
        std::string stream;
        // Only part of the expected message. It is specific enough to show that the stream failed
        // for the intended reason and not at some other check.
        const char* error;
    };
    // String lengths are stored seven bits to a byte, lowest first: FF FF 03 is 127 + 127 * 128 +
    // 3 * 16384 = 65535, far more than the stream holds, and FF FF FF FF 0F is 4294967295, which
    // passes 31 bits. The error "at byte 17" is the first byte after the header. Record bytes 0x63
    // and 0x15 are the 99 and 21 of the messages.
    const Case cases[] = {
        {"empty input", "", "no serialization header"},
        {"another format", "PK\x03\x04", "no serialization header"},
        {"version 2.0", cat({bytes({0x00}), i32(1), i32(-1), i32(2), i32(0), end}), "unsupported stream version"},
        {"no message end", cat({header, objectArray, bytes({0x0A})}), "truncated"},
        {"trailing bytes", cat({header, objectArray, bytes({0x0A}), end, bytes({0x00})}), "trailing bytes"},
        {"unknown record", cat({header, bytes({0x63})}), "unknown record type 99 at the top level at byte 17"},
        {"method call", cat({header, bytes({0x15})}), "unknown record type 21"},
        {"null at the top level", cat({header, bytes({0x0A})}), "ObjectNull at the top level"},
        {"root missing", cat({header, bytes({0x10}), i32(2), i32(0), end}), "root object id 1"},
        {"dangling reference", cat({header, objectArray, bytes({0x09}), i32(9), end}), "object id 9"},
        {"id used twice", cat({header, bytes({0x10}), i32(1), i32(1), bytes({0x06}), i32(1), str("x"), end}), "used twice"},
        {"object id 0", cat({header, bytes({0x10}), i32(0), i32(0), end}), "object id 0"},
        {"null run too long", cat({header, bytes({0x10}), i32(1), i32(3), bytes({0x0D, 0x04}), end}), "does not fit"},
        {"empty null run", cat({header, objectArray, bytes({0x0D, 0x00}), end}), "run of 0 nulls"},
        {"negative null run", cat({header, objectArray, bytes({0x0E}), i32(-5), end}), "run of -5 nulls"},
        {"negative array length", cat({header, bytes({0x10}), i32(1), i32(-1), end}), "out of range"},
        {"huge array", cat({header, bytes({0x10}), i32(1), i32(0x7FFFFFFF), end}), "out of range"},
        {"huge primitive array", cat({header, bytes({0x0F}), i32(1), i32(1000), bytes({0x08}), end}), "truncated"},
        {"unsupported primitive", cat({header, objectArray, bytes({0x08, 0x05}), str("1.5"), end}), "unsupported primitive type 5"},
        {"string longer than the stream", cat({header, bytes({0x06}), i32(1), bytes({0xFF, 0xFF, 0x03}), end}), "truncated"},
        {"string length over 31 bits", cat({header, bytes({0x06}), i32(1), bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})}), "31 bits"},
        {"too many members", cat({header, bytes({0x04}), i32(1), str("C"), i32(5000), end}), "declares 5000 members"},
        {"unknown binary type", cat({header, bytes({0x04}), i32(1), str("C"), i32(1), str("m"), bytes({0x09}), end}), "unknown binary type"},
        {"library before its record", cat({header, bytes({0x05}), i32(1), str("C"), i32(0), i32(3), end}), "library id 3"},
        {"library id twice", cat({header, bytes({0x0C}), i32(2), str("a"), bytes({0x0C}), i32(2), str("b"), end}), "used twice"},
        {"class metadata unknown", cat({header, bytes({0x01}), i32(1), i32(8), end}), "metadata 8"},
        {"untyped class not known", cat({header, bytes({0x02}), i32(1), str("X"), i32(0), end}), "not a known class"},
        {"two-dimensional array", cat({header, bytes({0x07}), i32(1), bytes({0x02}), i32(2), i32(1), i32(1), bytes({0x02}), end}), "one-dimensional"},
        {"array with a lower bound", cat({header, bytes({0x07}), i32(1), bytes({0x03}), i32(1), i32(1), i32(5), bytes({0x02}), end}), "one-dimensional"},
    };
    // The stream is read again for the message only when a check fails.
    for (const Case& c : cases) EXPECT_NE(readError(c.stream).find(c.error), std::string::npos) << c.what << ": " << readError(c.stream);
}

TEST(NrbfStream, ReaderEnforcesItsLimits) {
    // Records nested deeper than allowed: object arrays holding object arrays inline.
    std::string deep = header;
    // Each array has one element, and the next array is that element, so 70 levels are open at
    // once. Ids run from 1 to 70 to avoid the refusal for a repeated id.
    for (int i = 1; i <= 70; ++i) deep += cat({bytes({0x10}), i32(i), i32(1)});
    // The innermost array gets its null and the message its end, so depth is the only thing wrong
    // with the stream.
    deep += bytes({0x0A}) + end;
    EXPECT_NE(readError(deep).find("nested too deeply"), std::string::npos);

    ReadOptions small;
    // Eleven elements against a limit of ten. The null run of 0x0B fills them exactly, so the
    // stream would be valid under a larger limit.
    small.limits.maxSlots = 10;
    EXPECT_NE(readError(cat({header, bytes({0x10}), i32(1), i32(11), bytes({0x0D, 0x0B}), end}), small).find("too many members and elements"),
              std::string::npos);
    // Back to the defaults, so that each check below is made with a single limit lowered.
    small.limits = {};
    // "hello" has five bytes, one over the limit.
    small.limits.maxStringBytes = 4;
    EXPECT_NE(readError(cat({header, bytes({0x06}), i32(1), str("hello"), end}), small).find("over the limit"), std::string::npos);
    small.limits = {};
    // The 17-byte header alone is already longer than this. The string limit is back at its
    // default, so the same wording in the error now comes from the size of the stream.
    small.limits.maxStreamBytes = 10;
    EXPECT_NE(readError(cat({header, bytes({0x06}), i32(1), str("hello"), end}), small).find("over the limit"), std::string::npos);
}

}  // namespace
