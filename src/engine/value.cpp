// Printing of engine::Value.
#include "engine/value.h"

#include <sstream>

namespace engine {

const char* Value::kindName(Kind kind) {
    switch (kind) {
        case Kind::None: return "none";
        case Kind::Text: return "text";
        case Kind::Int: return "int";
        case Kind::Byte: return "byte";
        case Kind::Bool: return "bool";
        case Kind::Float: return "float";
        case Kind::Vec3: return "vector";
        case Kind::ObjectArray: return "object array";
        case Kind::IntArray: return "int array";
        case Kind::StringArray: return "string array";
    }
    return "unknown";
}

namespace {

template <typename Seq, typename Each>
void printList(std::ostream& out, const char* prefix, const Seq& seq, Each each) {
    out << prefix << '[';
    bool first = true;
    for (const auto& e : seq) {
        if (!first) out << ", ";
        first = false;
        each(e);
    }
    out << ']';
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::None: return out << "none";
        case Value::Kind::Text: return out << '"' << value.get<std::string>() << '"';
        case Value::Kind::Int: return out << value.get<std::int32_t>();
        case Value::Kind::Byte: return out << static_cast<int>(value.get<std::uint8_t>()) << 'b';
        case Value::Kind::Bool: return out << (value.get<bool>() ? "true" : "false");
        case Value::Kind::Float: return out << value.get<float>() << 'f';
        case Value::Kind::Vec3: {
            const auto& v = value.get<glm::vec3>();
            return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
        }
        case Value::Kind::ObjectArray:
            printList(out, "", value.get<ObjectArray>(), [&](const Value& e) { out << e; });
            return out;
        case Value::Kind::IntArray:
            printList(out, "i", value.get<IntArray>(), [&](std::int32_t e) { out << e; });
            return out;
        case Value::Kind::StringArray:
            printList(out, "s", value.get<StringArray>(), [&](const std::string& e) { out << '"' << e << '"'; });
            return out;
    }
    return out;
}

std::string Value::toString() const {
    std::ostringstream out;
    out << *this;
    return out.str();
}

void PrintTo(const Value& value, std::ostream* out) { *out << value; }

}  // namespace engine
