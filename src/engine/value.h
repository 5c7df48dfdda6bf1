// engine::Value: the game's one dynamic value type, the element of item records, profile records,
// RPC argument lists and save-file members.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

class Value;
using ObjectArray = std::vector<Value>;        // elements are each none or one value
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
    Value(std::string_view v) : data_(std::string(v)) {}          // NOLINT
    Value(const char* v) : data_(std::string(v)) {}               // NOLINT: not a bool
    Value(std::int32_t v) : data_(v) {}                           // NOLINT
    Value(std::uint8_t v) : data_(v) {}                           // NOLINT
    Value(bool v) : data_(v) {}                                   // NOLINT
    Value(float v) : data_(v) {}                                  // NOLINT
    Value(glm::vec3 v) : data_(v) {}                              // NOLINT
    Value(ObjectArray v) : data_(std::move(v)) {}                 // NOLINT
    Value(IntArray v) : data_(std::move(v)) {}                    // NOLINT
    Value(StringArray v) : data_(std::move(v)) {}                 // NOLINT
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
