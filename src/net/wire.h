// Bytes on the wire: a bounded reader and writer, and the codec for engine::Value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/value.h"

namespace net {

// Every number is little-endian. Lengths and counts are unsigned LEB128 varints of at most five
// bytes that must fit 32 bits and be written in their shortest form.
//
// A value is one kind byte (engine::Value::Kind) followed by its payload:
//
//   kind  payload
//   0     none: nothing
//   1     text: varint byte length, bytes
//   2     int32: 4 bytes
//   3     byte: 1 byte
//   4     bool: 1 byte, 0 or 1
//   5     float32: 4 bytes, IEEE 754
//   6     vec3: 3 x float32
//   7     object array: varint count, that many values
//   8     int array: varint count, count x int32
//   9     string array: varint count, that many texts (each varint length, bytes)
//
// Example: the argument list [5b, "hi", i[7]] is
//   03   03 05   01 02 68 69   08 01 07 00 00 00
// An argument list starts at its count; the same array as one value has the kind byte 07 in front.

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Bounds of one decoded value tree. Each is checked before anything is allocated, and a count can
// never exceed the bytes left, so a short message cannot claim a huge array.
struct ValueLimits {
    std::uint32_t maxDepth = 8;            // object arrays inside object arrays
    std::uint32_t maxTextBytes = 16 * 1024;
    std::uint32_t maxElements = 16 * 1024;  // per array
};

class Writer {
public:
    explicit Writer(Bytes& out) : out_(out) {}

    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v);
    void boolean(bool v) { u8(v ? 1 : 0); }
    void varint(std::uint32_t v);
    void text(std::string_view v);
    void vec3(const glm::vec3& v);
    void quat(const glm::quat& v);
    void raw(ByteView bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    void value(const engine::Value& v);
    // An argument list: a count and the values, without the object-array kind byte.
    void values(const engine::ObjectArray& list);

    std::size_t size() const { return out_.size(); }

private:
    Bytes& out_;
};

// Reads from a byte span without ever reading past its end. The first failure is kept as the error
// and every later read fails too, so a caller can read a whole record and check once.
class Reader {
public:
    explicit Reader(ByteView data) : data_(data) {}

    bool u8(std::uint8_t& v);
    bool u16(std::uint16_t& v);
    bool u32(std::uint32_t& v);
    bool i32(std::int32_t& v);
    bool f32(float& v);
    bool boolean(bool& v);
    bool varint(std::uint32_t& v);
    // A text's bytes, still inside the input: valid as long as the input is.
    bool textView(std::string_view& v, std::uint32_t maxBytes);
    bool text(std::string& v, std::uint32_t maxBytes);
    bool vec3(glm::vec3& v);
    bool quat(glm::quat& v);
    bool value(engine::Value& v, const ValueLimits& limits);
    bool values(engine::ObjectArray& list, const ValueLimits& limits, std::uint32_t maxCount);
    // Checks an argument list without building it; `raw` is its bytes, count included.
    bool skipValues(ByteView& raw, const ValueLimits& limits, std::uint32_t maxCount);

    bool ok() const { return error_.empty(); }
    bool atEnd() const { return pos_ == data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    std::size_t position() const { return pos_; }
    const std::string& error() const { return error_; }

    // Records a failure (the first one wins) and returns false. `where` is prefixed to the error so
    // that it names the field that was being read: "args[2]: text longer than 16384 bytes".
    bool fail(std::string_view problem);
    void prefixError(std::string_view where);

private:
    bool take(std::size_t n, const std::uint8_t*& p);
    bool count(std::uint32_t& n, std::uint32_t max, std::size_t minBytesEach);
    bool valueAt(engine::Value* out, const ValueLimits& limits, std::uint32_t depth);

    ByteView data_;
    std::size_t pos_ = 0;
    std::string error_;
};

// Packets of a datagram transport carry one or more messages, each as a varint length and the
// message's bytes. The service packs everything it has for a client into as few packets as it can.
void appendFrame(Bytes& packet, ByteView message);
// The message of a packet that starts at `at`, which moves past it. False, with the error, when the
// bytes there are not a whole frame.
inline bool nextFrame(ByteView packet, std::size_t& at, ByteView& message, std::string& error) {
    Reader r(packet.subspan(at));
    std::uint32_t n = 0;
    if (!r.varint(n)) {
        error = "frame length " + r.error();
        return false;
    }
    const std::size_t start = at + r.position();
    if (n == 0 || n > packet.size() - start) {
        error = "frame of " + std::to_string(n) + " bytes does not fit the packet";
        return false;
    }
    message = packet.subspan(start, n);
    at = start + n;
    return true;
}
// Calls `each` with every message of a packet, in order. False, with the error, for a packet that
// does not split exactly into frames (the messages before the problem have been handed out).
template <class Each>
bool splitFrames(ByteView packet, Each&& each, std::string& error) {
    std::size_t at = 0;
    ByteView message;
    while (at < packet.size()) {
        if (!nextFrame(packet, at, message, error)) return false;
        each(message);
    }
    return true;
}

// The problem that would make a decoder with these limits refuse the argument list, or empty.
// Senders check before sending what a receiver would refuse.
std::string checkValues(const engine::ObjectArray& list, const ValueLimits& limits, std::uint32_t maxCount);

// A whole value or argument list to bytes and back, for callers that hold one alone.
Bytes encodeValue(const engine::Value& value);
bool decodeValue(ByteView bytes, engine::Value& out, std::string& error, const ValueLimits& limits = {});

}  // namespace net
