// The dynamic value keeps its exact kind through copies, comparison and printing.
#include "engine/value.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine
