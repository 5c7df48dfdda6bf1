// The bounded reader and writer and the value codec.
#include "net/wire.h"

#include <bit>
#include <cstring>

namespace net {

using engine::Value;

// Low byte first, whatever the host's own byte order: 0x1234 goes out as 34 12. Reader::u16 puts
// it together the same way, so the two must change as a pair.
void Writer::u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
}

void Writer::u32(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    out_.insert(out_.end(), b, b + 4);
}

// Sends the bit pattern as it stands, so nothing is rounded and negative zero keeps its sign.
void Writer::f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }

// Seven bits per byte, lowest group first, with the top bit set while more follow. 300 (0x12C)
// goes out as AC 02: the low seven bits 2C with the top bit set, then 300 >> 7 = 2. Zero is one 00
// byte. The loop stops as soon as the rest fits, which gives the shortest form, the only one
// Reader::varint accepts.
void Writer::varint(std::uint32_t v) {
    while (v >= 0x80) {
        u8(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    u8(static_cast<std::uint8_t>(v));
}

// The prefix counts bytes, not characters, and there is no terminator, so text may contain zero
// bytes.
void Writer::text(std::string_view v) {
    varint(static_cast<std::uint32_t>(v.size()));
    out_.insert(out_.end(), v.begin(), v.end());
}

void Writer::vec3(const glm::vec3& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
}

// w goes first; Reader::quat reads in this order, and a mismatch would swap components without any
// error.
void Writer::quat(const glm::quat& v) {
    f32(v.w);
    f32(v.x);
    f32(v.y);
    f32(v.z);
}

// The kind byte tells the reader which payload follows, so the numbers behind Value::Kind are part
// of the wire format and renumbering them breaks peers built with the old ones. No limits are
// applied while writing; checkValues tests a list against them.
void Writer::value(const Value& v) {
    u8(static_cast<std::uint8_t>(v.kind()));
    switch (v.kind()) {
        case Value::Kind::None: return;
        case Value::Kind::Text: return text(v.get<std::string>());
        case Value::Kind::Int: return i32(v.get<std::int32_t>());
        case Value::Kind::Byte: return u8(v.get<std::uint8_t>());
        case Value::Kind::Bool: return boolean(v.get<bool>());
        case Value::Kind::Float: return f32(v.get<float>());
        case Value::Kind::Vec3: return vec3(v.get<glm::vec3>());
        case Value::Kind::ObjectArray: return values(v.get<engine::ObjectArray>());
        case Value::Kind::IntArray: {
            const auto& list = v.get<engine::IntArray>();
            varint(static_cast<std::uint32_t>(list.size()));
            for (std::int32_t e : list) i32(e);
            return;
        }
        case Value::Kind::StringArray: {
            const auto& list = v.get<engine::StringArray>();
            varint(static_cast<std::uint32_t>(list.size()));
            for (const std::string& e : list) text(e);
            return;
        }
    }
}

void Writer::values(const engine::ObjectArray& list) {
    varint(static_cast<std::uint32_t>(list.size()));
    for (const Value& e : list) value(e);
}

bool Reader::fail(std::string_view problem) {
    if (error_.empty()) error_ = problem.empty() ? std::string("invalid data") : std::string(problem);
    pos_ = data_.size();
    return false;
}

// Callers add their index while unwinding, innermost first, so the path grows to the left: "ends
// early" becomes "[2]: ends early", then "[1][2]: ends early". Text that already starts with '['
// or '.' counts as a path and gets no second colon.
void Reader::prefixError(std::string_view where) {
    if (error_.empty() || where.empty()) return;
    const bool nested = error_.front() == '[' || error_.front() == '.';
    error_.insert(0, nested ? std::string(where) : std::string(where) + ": ");
}

// The fixed-size readers and textView get their bytes here, so this is their bounds check.
// Comparing against what remains, rather than adding n to pos_, cannot overflow on a huge n. p
// points into the input and nothing is copied.
bool Reader::take(std::size_t n, const std::uint8_t*& p) {
    if (!ok()) return false;
    if (remaining() < n) return fail("ends early");
    p = data_.data() + pos_;
    pos_ += n;
    return true;
}

bool Reader::u8(std::uint8_t& v) {
    const std::uint8_t* p = nullptr;
    if (!take(1, p)) return false;
    v = p[0];
    return true;
}

bool Reader::u16(std::uint16_t& v) {
    const std::uint8_t* p = nullptr;
    if (!take(2, p)) return false;
    v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    return true;
}

bool Reader::u32(std::uint32_t& v) {
    const std::uint8_t* p = nullptr;
    if (!take(4, p)) return false;
    // Each byte is widened to unsigned before shifting; as a plain int, a top byte of 0x80 or more
    // shifted by 24 would run into the sign bit.
    v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return true;
}

bool Reader::i32(std::int32_t& v) {
    std::uint32_t u;
    if (!u32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
}

bool Reader::f32(float& v) {
    std::uint32_t u;
    if (!u32(u)) return false;
    v = std::bit_cast<float>(u);
    return true;
}

bool Reader::boolean(bool& v) {
    std::uint8_t b;
    if (!u8(b)) return false;
    if (b > 1) return fail("bool must be 0 or 1");
    v = b == 1;
    return true;
}

bool Reader::varint(std::uint32_t& v) {
    std::uint32_t result = 0;
    for (int i = 0; i < 5; ++i) {
        std::uint8_t b;
        if (!u8(b)) return false;
        // Four bytes carry 28 bits, so the fifth may add only four more. The test also refuses a
        // continuation bit here, so a length never takes a sixth byte.
        if (i == 4 && b > 0x0F) return fail("length does not fit 32 bits");
        result |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) {
            // A last byte of zero adds nothing: 80 00 would be a second way to write 0. Refusing
            // it leaves one encoding per number.
            if (i > 0 && b == 0) return fail("length not in its shortest form");
            v = result;
            return true;
        }
    }
    return fail("length does not fit 32 bits");
}

bool Reader::count(std::uint32_t& n, std::uint32_t max, std::size_t minBytesEach) {
    if (!varint(n)) return false;
    if (n > max) return fail("count " + std::to_string(n) + " over the limit " + std::to_string(max));
    // Callers size containers by n, so a short message must not be able to claim a huge count.
    // With 40 bytes left and 4 per element, at most 10 pass. Dividing avoids the overflow that n *
    // minBytesEach could hit, and a minimum of 0 skips the test.
    if (minBytesEach > 0 && n > remaining() / minBytesEach) return fail("count " + std::to_string(n) + " longer than the data");
    return true;
}

// The view points into the reader's input and is good only while that buffer lives unchanged;
// text() makes a copy instead.
bool Reader::textView(std::string_view& v, std::uint32_t maxBytes) {
    std::uint32_t n;
    if (!varint(n)) return false;
    if (n > maxBytes) return fail("text of " + std::to_string(n) + " bytes over the limit " + std::to_string(maxBytes));
    const std::uint8_t* p = nullptr;
    if (!take(n, p)) return false;
    v = std::string_view(reinterpret_cast<const char*>(p), n);
    return true;
}

bool Reader::text(std::string& v, std::uint32_t maxBytes) {
    std::string_view view;
    if (!textView(view, maxBytes)) return false;
    v.assign(view);
    return true;
}

// && reads strictly left to right and stops at the first failure, which may leave the earlier
// components already overwritten.
bool Reader::vec3(glm::vec3& v) { return f32(v.x) && f32(v.y) && f32(v.z); }

bool Reader::quat(glm::quat& v) { return f32(v.w) && f32(v.x) && f32(v.y) && f32(v.z); }

// One value, built into `out`, or only checked when `out` is null.
bool Reader::valueAt(Value* out, const ValueLimits& limits, std::uint32_t depth) {
    std::uint8_t kind;
    if (!u8(kind)) return false;
    // A payload of one fixed size, read by `read`.
    const auto scalar = [this, out]<class T>(bool (Reader::*read)(T&)) {
        T v;
        // The payload is read even when nothing is built: that moves the position past it and
        // still applies checks such as the one on bools.
        if (!(this->*read)(v)) return false;
        if (out) *out = Value(v);
        return true;
    };
    switch (static_cast<Value::Kind>(kind)) {
        case Value::Kind::None:
            if (out) *out = Value();
            return true;
        case Value::Kind::Text: {
            std::string_view v;
            if (!textView(v, limits.maxTextBytes)) return false;
            if (out) *out = Value(v);
            return true;
        }
        case Value::Kind::Int: return scalar(&Reader::i32);
        case Value::Kind::Byte: return scalar(&Reader::u8);
        case Value::Kind::Bool: return scalar(&Reader::boolean);
        case Value::Kind::Float: return scalar(&Reader::f32);
        case Value::Kind::Vec3: return scalar(&Reader::vec3);
        case Value::Kind::ObjectArray: {
            // This bounds the recursion, and so the stack a message can use. With maxDepth 1, an
            // array at depth 0 passes and an array inside it is refused.
            if (depth >= limits.maxDepth)
                return fail("arrays nested deeper than " + std::to_string(limits.maxDepth));
            std::uint32_t n;
            // Every element takes at least its kind byte, hence a minimum of 1.
            if (!count(n, limits.maxElements, 1)) return false;
            engine::ObjectArray list;
            // Only a building pass allocates; a checking pass walks the same bytes with an empty
            // list.
            if (out) list.resize(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                if (!valueAt(out ? &list[i] : nullptr, limits, depth + 1)) {
                    prefixError("[" + std::to_string(i) + "]");
                    return false;
                }
            }
            if (out) *out = Value(std::move(list));
            return true;
        }
        case Value::Kind::IntArray: {
            std::uint32_t n;
            if (!count(n, limits.maxElements, 4)) return false;
            engine::IntArray list(out ? n : 0);
            for (std::uint32_t i = 0; i < n; ++i) {
                std::int32_t v;
                if (!i32(v)) return false;
                if (out) list[i] = v;
            }
            if (out) *out = Value(std::move(list));
            return true;
        }
        case Value::Kind::StringArray: {
            std::uint32_t n;
            // Even an empty string takes one byte for its length.
            if (!count(n, limits.maxElements, 1)) return false;
            engine::StringArray list(out ? n : 0);
            for (std::uint32_t i = 0; i < n; ++i) {
                std::string_view v;
                if (!textView(v, limits.maxTextBytes)) {
                    prefixError("[" + std::to_string(i) + "]");
                    return false;
                }
                if (out) list[i].assign(v);
            }
            if (out) *out = Value(std::move(list));
            return true;
        }
    }
    // Reached when the byte from the wire matches no case. The size of an unknown payload cannot
    // be known, so reading cannot skip it and go on.
    return fail("unknown value kind " + std::to_string(kind));
}

// valueAt assigns its target only once the whole value has been read, so a failure leaves v as it
// was.
bool Reader::value(Value& v, const ValueLimits& limits) { return valueAt(&v, limits, 0); }

// maxCount caps the outer list alone; arrays inside it fall under limits.maxElements. The old
// contents are dropped once the count is accepted, so a later failure leaves the list partly
// filled.
bool Reader::values(engine::ObjectArray& list, const ValueLimits& limits, std::uint32_t maxCount) {
    std::uint32_t n;
    if (!count(n, maxCount, 1)) return false;
    list.clear();
    list.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The list itself is depth 0, so its elements may nest maxDepth - 1 arrays further.
        if (!valueAt(&list[i], limits, 1)) {
            prefixError("[" + std::to_string(i) + "]");
            return false;
        }
    }
    return true;
}

// Applies the same checks as values() without building anything. raw starts at the count, so it
// has the layout Writer::values produces and can be passed on as it is. It points into the input
// and is set only on success.
bool Reader::skipValues(ByteView& raw, const ValueLimits& limits, std::uint32_t maxCount) {
    const std::size_t start = pos_;
    std::uint32_t n;
    if (!count(n, maxCount, 1)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!valueAt(nullptr, limits, 1)) {
            prefixError("[" + std::to_string(i) + "]");
            return false;
        }
    }
    raw = data_.subspan(start, pos_ - start);
    return true;
}

// Appends, so one packet can carry several messages in a row, each found by the length in front of
// it.
void appendFrame(Bytes& packet, ByteView message) {
    Writer w(packet);
    w.varint(static_cast<std::uint32_t>(message.size()));
    w.raw(message);
}

namespace {

// The sending side's counterpart to the limits in Reader::valueAt, returning an empty string when
// the value fits. Kinds without a length always pass.
std::string checkValue(const Value& v, const ValueLimits& limits, std::uint32_t depth) {
    auto tooMany = [&](std::size_t n) {
        return "count " + std::to_string(n) + " over the limit " + std::to_string(limits.maxElements);
    };
    if (const auto* text = v.getIf<std::string>()) {
        if (text->size() > limits.maxTextBytes)
            return "text of " + std::to_string(text->size()) + " bytes over the limit " +
                   std::to_string(limits.maxTextBytes);
    } else if (const auto* list = v.getIf<engine::ObjectArray>()) {
        if (depth >= limits.maxDepth) return "arrays nested deeper than " + std::to_string(limits.maxDepth);
        if (list->size() > limits.maxElements) return tooMany(list->size());
        for (std::size_t i = 0; i < list->size(); ++i)
            if (std::string problem = checkValue((*list)[i], limits, depth + 1); !problem.empty())
                return "[" + std::to_string(i) + "]" + (problem.front() == '[' ? "" : ": ") + problem;
    } else if (const auto* ints = v.getIf<engine::IntArray>()) {
        if (ints->size() > limits.maxElements) return tooMany(ints->size());
    } else if (const auto* texts = v.getIf<engine::StringArray>()) {
        if (texts->size() > limits.maxElements) return tooMany(texts->size());
        for (const std::string& t : *texts)
            if (t.size() > limits.maxTextBytes)
                return "text of " + std::to_string(t.size()) + " bytes over the limit " +
                       std::to_string(limits.maxTextBytes);
    }
    return {};
}

}  // namespace

// Elements start at depth 1, as in Reader::values, so both sides agree on nesting: with maxDepth 2
// an element may be an array, but not an array holding another one.
std::string checkValues(const engine::ObjectArray& list, const ValueLimits& limits, std::uint32_t maxCount) {
    if (list.size() > maxCount) return "count " + std::to_string(list.size()) + " over the limit " + std::to_string(maxCount);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (std::string problem = checkValue(list[i], limits, 1); !problem.empty())
            return "[" + std::to_string(i) + "]" + (problem.front() == '[' ? "" : ": ") + problem;
    return {};
}

Bytes encodeValue(const Value& value) {
    Bytes out;
    Writer(out).value(value);
    return out;
}

bool decodeValue(ByteView bytes, Value& out, std::string& error, const ValueLimits& limits) {
    Reader r(bytes);
    // Bytes left over make the input invalid even though the value itself was read; out has
    // already been assigned in that case, so callers must go by the result.
    if (r.value(out, limits) && !r.atEnd()) r.fail(std::to_string(r.remaining()) + " bytes after the value");
    error = r.error();
    return r.ok();
}

}  // namespace net
