// The value codec keeps exact kinds, writes the documented bytes and refuses damaged input by name.
#include "net/wire.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace net {
namespace {

using engine::ObjectArray;
using engine::Value;

// Turns bytes into lowercase two-digit hex, one space apart, so a failed comparison can be read
// byte by byte. Empty input gives an empty string.
std::string hex(const Bytes& bytes) {
    std::string out;
    // Two digits, the space and the terminating zero fill these four chars exactly.
    char b[4];
    for (std::uint8_t x : bytes) {
        std::snprintf(b, sizeof b, "%02x ", x);
        out += b;
    }
    // The loop leaves a space after the last byte. The check is needed because pop_back on an
    // empty string is undefined.
    if (!out.empty()) out.pop_back();
    return out;
}

// Takes ints so that 0xff, 42 and 'a' can stand in one list without narrowing errors.
Bytes bytesOf(std::initializer_list<int> list) {
    Bytes out;
    for (int x : list) out.push_back(static_cast<std::uint8_t>(x));
    return out;
}

TEST(Wire, EveryKindSurvivesTheTripExactly) {
    const Value cases[] = {
        Value(),
        Value("zombie"),
        Value(""),
        Value(std::int32_t{-7}),
        Value(std::int32_t{1}),
        Value(std::uint8_t{1}),
        Value(std::uint8_t{255}),
        Value(true),
        Value(false),
        Value(1.0f),
        Value(-0.0f),
        Value(glm::vec3(1.5f, -2.0f, 1e30f)),
        Value(engine::IntArray{}),
        Value(engine::IntArray{-1, 0, 2147483647}),
        Value(engine::StringArray{"", "hair_01", "\xc3\xa9"}),
        Value(ObjectArray{}),
        // An item record: id, instance id, extra data, empty.
        Value(ObjectArray{Value("m4"), Value(std::int32_t{12}), Value(ObjectArray{Value(std::int32_t{30})}), Value()}),
    };
    for (const Value& v : cases) {
        Value back;
        std::string error;
        ASSERT_TRUE(decodeValue(encodeValue(v), back, error)) << v << ": " << error;
        EXPECT_EQ(back, v);
        // Checked apart from equality, so that int 1, byte 1 and true cannot pass for one another.
        EXPECT_EQ(back.kind(), v.kind()) << v;
    }
}

TEST(Wire, WritesTheDocumentedBytes) {
    Bytes out;
    Writer(out).values(ObjectArray{Value(std::uint8_t{5}), Value("hi"), Value(engine::IntArray{7})});
    // Count 3, then kind 3 with byte 5, kind 1 with length 2 and "hi", kind 8 with one element, 7,
    // as four little-endian bytes.
    EXPECT_EQ(hex(out), "03 03 05 01 02 68 69 08 01 07 00 00 00");

    out.clear();
    Writer w(out);
    w.value(Value(std::int32_t{-2}));  // kind 2, little-endian
    w.value(Value(1.0f));              // kind 5, IEEE 754
    // 300 is 2 * 128 + 44: the low seven bits, 0x2c, go first with the top bit set to say more
    // follows, giving ac, then 02.
    w.varint(300);                     // two bytes
    EXPECT_EQ(hex(out), "02 fe ff ff ff 05 00 00 80 3f ac 02");
}

TEST(Wire, DamagedInputIsRefusedWithTheProblemNamed) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    // The bytes ff ff 03 carry seven bits each: 127 + 127 * 128 + 3 * 16384 = 65535. The overlong
    // case spells zero in two bytes where one is enough. Bracketed numbers give the path to the
    // bad element, outermost list first.
    const Case cases[] = {
        {"nothing", {}, "ends early"},
        {"unknown kind", bytesOf({42}), "unknown value kind 42"},
        {"short int", bytesOf({2, 1, 2}), "ends early"},
        {"bool of 2", bytesOf({4, 2}), "bool must be 0 or 1"},
        {"text longer than the data", bytesOf({1, 5, 'a'}), "ends early"},
        {"overlong length", bytesOf({1, 0x80, 0x00}), "length not in its shortest form"},
        {"length past 32 bits", bytesOf({1, 0xff, 0xff, 0xff, 0xff, 0x7f}), "length does not fit 32 bits"},
        {"count past the data", bytesOf({7, 0xff, 0xff, 0x03}), "count 65535 over the limit 16384"},
        {"int array past the data", bytesOf({8, 3, 1, 0, 0, 0}), "count 3 longer than the data"},
        {"bad element", bytesOf({7, 2, 0, 42}), "[1]: unknown value kind 42"},
        {"nested bad element", bytesOf({7, 1, 7, 1, 4, 7}), "[0][0]: bool must be 0 or 1"},
        {"bytes after", bytesOf({0, 0}), "1 bytes after the value"},
    };
    for (const Case& c : cases) {
        Value v;
        std::string error;
        EXPECT_FALSE(decodeValue(c.bytes, v, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(Wire, LimitsHoldBeforeAnythingIsBuilt) {
    Value deep = Value(ObjectArray{});
    // One empty list wrapped eight times is nine levels deep, so a limit of 8 refuses it and a
    // limit of 9 accepts it.
    for (int i = 0; i < 8; ++i) deep = Value(ObjectArray{deep});
    Value back;
    std::string error;
    EXPECT_FALSE(decodeValue(encodeValue(deep), back, error, ValueLimits{8, 100, 100}));
    EXPECT_NE(error.find("nested deeper than 8"), std::string::npos) << error;
    EXPECT_TRUE(decodeValue(encodeValue(deep), back, error, ValueLimits{9, 100, 100})) << error;

    EXPECT_FALSE(decodeValue(encodeValue(Value(std::string(101, 'x'))), back, error, ValueLimits{8, 100, 100}));
    EXPECT_EQ(error, "text of 101 bytes over the limit 100");
}

TEST(Wire, CheckingAListLeavesItsExactBytes) {
    Bytes list;
    Writer(list).values(ObjectArray{Value("a"), Value(ObjectArray{Value(true)})});
    Bytes message = list;
    message.push_back(0x99);  // what follows the list is not part of it
    Reader r(message);
    ByteView raw;
    ASSERT_TRUE(r.skipValues(raw, ValueLimits{}, 8)) << r.error();
    // The view must run from the count byte to the end of the nested list, leaving only 0x99
    // unread.
    EXPECT_EQ(Bytes(raw.begin(), raw.end()), list);
    EXPECT_EQ(r.remaining(), 1u);
}

TEST(Wire, PacketsSplitIntoTheirFrames) {
    Bytes packet;
    appendFrame(packet, bytesOf({1, 2, 3}));
    appendFrame(packet, bytesOf({4}));
    std::vector<Bytes> frames;
    std::string error;
    // Each view is copied into its own Bytes, because packet grows below and a push_back may move
    // its memory.
    ASSERT_TRUE(splitFrames(packet, [&](ByteView f) { frames.emplace_back(f.begin(), f.end()); }, error));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], bytesOf({4}));

    packet.push_back(9);  // a frame longer than what is left
    frames.clear();
    EXPECT_FALSE(splitFrames(packet, [&](ByteView f) { frames.emplace_back(f.begin(), f.end()); }, error));
    // Frames ahead of the damaged one have already reached the callback when splitFrames returns
    // false, so a caller may have acted on part of a bad packet.
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_EQ(error, "frame of 9 bytes does not fit the packet");
}

}  // namespace
}  // namespace net
