// Little-endian byte output and bounds-checked input shared by the stream writer and reader.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace serial::detail {

// A failure to read; carries the byte offset where it happened in its message.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Appends to a string through a raw cursor: the string is grown in large steps and cut to the
// written length by finish(), so each value costs a bounds check and a store.
class ByteSink {
public:
    explicit ByteSink(std::string& out, std::size_t expected = 0) : out_(out) {
        const std::size_t start = out_.size();
        out_.resize(start + expected + 64);
        cur_ = out_.data() + start;
        end_ = out_.data() + out_.size();
    }

    void u8(std::uint8_t v) { *room(1) = static_cast<char>(v); }
    void u32(std::uint32_t v) {
        char* p = room(4);
        p[0] = static_cast<char>(v);
        p[1] = static_cast<char>(v >> 8);
        p[2] = static_cast<char>(v >> 16);
        p[3] = static_cast<char>(v >> 24);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    // The low `size` bytes of `bits`, low byte first.
    void raw(std::uint64_t bits, std::size_t size) {
        char* p = room(size);
        for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<char>(bits >> (8 * i));
    }
    void lengthPrefixed(std::string_view s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        while (n >= 0x80) {
            u8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        u8(static_cast<std::uint8_t>(n));
        if (!s.empty()) std::memcpy(room(s.size()), s.data(), s.size());
    }
    // Cuts the string to what was written.
    void finish() { out_.resize(static_cast<std::size_t>(cur_ - out_.data())); }

private:
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cur_) < n) [[unlikely]]
            grow(n);
        char* p = cur_;
        cur_ += n;
        return p;
    }
    [[gnu::noinline]] void grow(std::size_t n) {
        const auto used = static_cast<std::size_t>(cur_ - out_.data());
        out_.resize(std::max(out_.size() * 2, used + n + 64));
        cur_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }

    std::string& out_;
    char* cur_ = nullptr;
    char* end_ = nullptr;
};

// Reads through a raw cursor; every read checks the bytes left first. Failures are thrown from
// out-of-line functions so that the checks stay cheap on the paths that succeed.
class ByteSource {
public:
    explicit ByteSource(std::string_view in)
        : begin_(reinterpret_cast<const unsigned char*>(in.data())), cur_(begin_), end_(begin_ + in.size()) {}

    std::size_t offset() const { return static_cast<std::size_t>(cur_ - begin_); }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - cur_); }
    bool atEnd() const { return cur_ == end_; }

    [[noreturn, gnu::cold, gnu::noinline]] void fail(const std::string& what) const {
        throw ReadError(what + " at byte " + std::to_string(offset()));
    }
    void need(std::size_t n) const {
        if (n > remaining()) [[unlikely]]
            truncated(n);
    }

    std::uint8_t u8() {
        need(1);
        return *cur_++;
    }
    std::int32_t i32() {
        need(4);
        const std::uint32_t v = static_cast<std::uint32_t>(cur_[0]) | (static_cast<std::uint32_t>(cur_[1]) << 8) |
                                (static_cast<std::uint32_t>(cur_[2]) << 16) | (static_cast<std::uint32_t>(cur_[3]) << 24);
        cur_ += 4;
        return static_cast<std::int32_t>(v);
    }
    // A little-endian value of at most 8 bytes, zero-extended.
    std::uint64_t raw(std::size_t size) {
        need(size);
        std::uint64_t v = 0;
        switch (size) {
            case 1: v = cur_[0]; break;
            case 2: v = load<2>(); break;
            case 4: v = load<4>(); break;
            case 8: v = load<8>(); break;
            default:
                for (std::size_t i = 0; i < size && i < 8; ++i) v |= static_cast<std::uint64_t>(cur_[i]) << (8 * i);
                break;
        }
        cur_ += size;
        return v;
    }
    // A LengthPrefixedString of at most `maxBytes` bytes, as a view into the input.
    std::string_view lengthPrefixed(std::size_t maxBytes) {
        std::uint32_t length = u8();
        if (length >= 0x80) length = longLength(length);
        if (length > maxBytes) [[unlikely]]
            fail("string of " + std::to_string(length) + " bytes is over the limit");
        need(length);
        std::string_view s(reinterpret_cast<const char*>(cur_), length);
        cur_ += length;
        return s;
    }

private:
    template <std::size_t N>
    std::uint64_t load() const {
        std::uint64_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, cur_, N);
        } else {
            for (std::size_t i = 0; i < N; ++i) v |= static_cast<std::uint64_t>(cur_[i]) << (8 * i);
        }
        return v;
    }
    // The rest of a length whose first 7-bit group was `first` (with its high bit set).
    std::uint32_t longLength(std::uint32_t first) {
        std::uint32_t length = first & 0x7F;
        for (int shift = 7;; shift += 7) {
            const std::uint8_t b = u8();
            if (shift == 28 && b > 0x07) fail("string length does not fit 31 bits");
            length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return length;
        }
    }
    [[noreturn, gnu::cold, gnu::noinline]] void truncated(std::size_t n) const {
        fail("truncated stream: " + std::to_string(n) + " more bytes needed");
    }

    const unsigned char* begin_;
    const unsigned char* cur_;
    const unsigned char* end_;
};

}  // namespace serial::detail
