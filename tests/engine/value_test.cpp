// The dynamic value keeps its exact kind through copies, comparison and printing.
#include "engine/value.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(Value, KeepsItsExactKindThroughCopies) {
    struct Case {
        Value value;
        Value::Kind kind;
        const char* printed;
    };
    const Case cases[] = {
        {Value(), Value::Kind::None, "none"},
        {Value("sword"), Value::Kind::Text, "\"sword\""},
        {Value(std::int32_t{5}), Value::Kind::Int, "5"},
        {Value(std::uint8_t{5}), Value::Kind::Byte, "5b"},
        {Value(true), Value::Kind::Bool, "true"},
        {Value(1.5f), Value::Kind::Float, "1.5f"},
        {Value(glm::vec3(1, 2, 3)), Value::Kind::Vec3, "(1, 2, 3)"},
        {Value(ObjectArray{Value("a"), Value(), Value(ObjectArray{Value(std::int32_t{7})})}), Value::Kind::ObjectArray,
         "[\"a\", none, [7]]"},
        {Value(IntArray{-1, 2}), Value::Kind::IntArray, "i[-1, 2]"},
        {Value(StringArray{"x"}), Value::Kind::StringArray, "s[\"x\"]"},
    };
    for (const Case& c : cases) {
        const Value copy = c.value;
        Value assigned;
        assigned = copy;
        EXPECT_EQ(assigned.kind(), c.kind) << c.printed;
        EXPECT_EQ(assigned, c.value);
        EXPECT_EQ(assigned.toString(), c.printed);
    }
}

TEST(Value, EqualityComparesKindsNotJustNumbers) {
    EXPECT_NE(Value(std::int32_t{1}), Value(std::uint8_t{1}));
    EXPECT_NE(Value(std::int32_t{1}), Value(1.0f));
    EXPECT_NE(Value(std::int32_t{1}), Value(true));
    EXPECT_NE(Value(), Value(ObjectArray{}));
    EXPECT_NE(Value(IntArray{}), Value(ObjectArray{}));
    EXPECT_EQ(Value(ObjectArray{Value(), Value(2.0f)}), Value(ObjectArray{Value(), Value(2.0f)}));
}

TEST(Value, WrongKindAccessIsAnErrorNotACrash) {
    const Value v(std::int32_t{3});
    EXPECT_EQ(v.getIf<float>(), nullptr);
    EXPECT_THROW((void)v.get<std::string>(), ValueTypeError);
    EXPECT_EQ(v.get<std::int32_t>(), 3);
}

// Object arrays take their storage from a per-thread cache of freed blocks. Arrays of every size
// (below, at and above the cached sizes) are built, half of them dropped and built again from the
// freed blocks, some dropped on another thread, and every element is still what it was set to.
TEST(Value, ArraysKeepTheirElementsWhileTheirStorageIsReused) {
    const auto arrayOf = [](std::size_t size, std::int32_t tag) {
        ObjectArray a;
        for (std::size_t i = 0; i < size; ++i) a.emplace_back(tag * 1000 + static_cast<std::int32_t>(i));
        return a;
    };
    const auto intact = [](const ObjectArray& a, std::size_t size, std::int32_t tag) {
        if (a.size() != size) return false;
        for (std::size_t i = 0; i < size; ++i)
            if (a[i] != Value(tag * 1000 + static_cast<std::int32_t>(i))) return false;
        return true;
    };
    constexpr std::size_t sizes = 40;  // up to 1,600 bytes of elements
    std::vector<ObjectArray> arrays;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t n = 0; n < sizes; ++n) arrays.push_back(arrayOf(n, static_cast<std::int32_t>(n)));
    }
    for (std::size_t i = 0; i < arrays.size(); i += 2) arrays[i] = ObjectArray();
    std::vector<ObjectArray> elsewhere;
    for (std::size_t i = 0; i < arrays.size(); i += 2) {
        const std::size_t n = i % sizes;
        arrays[i] = arrayOf(n, static_cast<std::int32_t>(n));
        elsewhere.push_back(arrayOf(n, -1));
    }
    std::thread([dropped = std::move(elsewhere), &arrayOf]() mutable {
        dropped.clear();
        for (std::size_t n = 0; n < sizes; ++n) dropped.push_back(arrayOf(n, 7));
    }).join();
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        const std::size_t n = i % sizes;
        EXPECT_TRUE(intact(arrays[i], n, static_cast<std::int32_t>(n))) << "array " << i;
    }
}

}  // namespace
}  // namespace engine
