// engine::Value: the game's one dynamic value type, the element of item records, profile records,
// RPC argument lists and save-file members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

class Value;

namespace detail {
// Storage for object arrays. Records are many small arrays built and dropped together (a world of
// ten players is about 500 of them, the RPCs of every frame some more), and a block handed back is
// kept in a per-thread cache of its size, so that the next array of that size costs a pop from a
// list instead of the general allocator's work. Blocks over 1 KiB, and blocks beyond what a
// thread keeps (256 KiB), go to the general allocator.
void* allocateArray(std::size_t bytes);
void freeArray(void* block, std::size_t bytes) noexcept;
}  // namespace detail

// The allocator of object arrays: stateless, so that arrays move and swap as with the standard one.
template <typename T>
struct ArrayAllocator {
    using value_type = T;
    ArrayAllocator() = default;
    template <typename U>
    ArrayAllocator(const ArrayAllocator<U>&) noexcept {}  // NOLINT: rebinding

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (n > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(detail::allocateArray(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { detail::freeArray(p, n * sizeof(T)); }

    template <typename U>
    bool operator==(const ArrayAllocator<U>&) const noexcept {
        return true;
    }
};

using ObjectArray = std::vector<Value, ArrayAllocator<Value>>;  // elements are each none or one value
using IntArray = std::vector<std::int32_t>;
using StringArray = std::vector<std::string>;

// Thrown by Value::get<T>() when the value holds another kind. Readers of outside input use
// getIf<T>() and report the field instead.
class ValueTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value keeps its exact kind through copies and across the wire: an int32 never becomes a byte or
// a float, and "none" is a kind of its own. Arrays are held by value.
class Value {
public:
    enum class Kind : std::uint8_t { None, Text, Int, Byte, Bool, Float, Vec3, ObjectArray, IntArray, StringArray };

    Value() = default;
    Value(std::nullptr_t) {}                                      // NOLINT: none
    Value(std::string v) : data_(std::move(v)) {}                 // NOLINT
    Value(std::string_view v) : data_(std::in_place_type<std::string>, v) {}  // NOLINT
    Value(const char* v) : data_(std::in_place_type<std::string>, v) {}       // NOLINT: not a bool
    Value(std::int32_t v) : data_(v) {}                           // NOLINT
    Value(std::uint8_t v) : data_(v) {}                           // NOLINT
    Value(bool v) : data_(v) {}                                   // NOLINT
    Value(float v) : data_(v) {}                                  // NOLINT
    Value(glm::vec3 v) : data_(v) {}                              // NOLINT
    Value(ObjectArray v) : data_(std::move(v)) {}                 // NOLINT
    Value(IntArray v) : data_(std::move(v)) {}                    // NOLINT
    Value(StringArray v) : data_(std::move(v)) {}                 // NOLINT
    // The kind's value built in place, as in std::variant: Value(std::in_place_type<ObjectArray>).
    template <typename T, typename... Args>
    explicit Value(std::in_place_type_t<T> kind, Args&&... args) : data_(kind, std::forward<Args>(args)...) {}
    // Kinds the game has no room for must be converted on purpose.
    Value(double) = delete;
    Value(std::int64_t) = delete;
    Value(std::uint32_t) = delete;

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNone() const { return kind() == Kind::None; }

    template <typename T>
    bool is() const { return std::holds_alternative<T>(data_); }
    template <typename T>
    const T* getIf() const { return std::get_if<T>(&data_); }
    template <typename T>
    T* getIf() { return std::get_if<T>(&data_); }
    template <typename T>
    const T& get() const {
        if (const T* v = getIf<T>()) return *v;
        throw ValueTypeError(std::string("value is ") + kindName(kind()) + ", not the kind asked for");
    }
    template <typename T>
    T& get() {
        return const_cast<T&>(static_cast<const Value&>(*this).get<T>());
    }

    bool operator==(const Value& other) const { return data_ == other.data_; }

    // Readable form for logs and test failures: none, "text", 5, 5b, true, 1.5f, (1, 2, 3),
    // [..] for object arrays, i[..] for int arrays, s[..] for string arrays.
    std::string toString() const;
    static const char* kindName(Kind kind);

private:
    std::variant<std::monostate, std::string, std::int32_t, std::uint8_t, bool, float, glm::vec3, ObjectArray,
                 IntArray, StringArray>
        data_;
};

std::ostream& operator<<(std::ostream& out, const Value& value);
// GoogleTest prints values with this.
void PrintTo(const Value& value, std::ostream* out);

}  // namespace engine
