// Printing of engine::Value, and the block cache behind object arrays.
#include "engine/value.h"

#include <array>
#include <sstream>
#include <utility>

namespace engine {

namespace detail {

namespace {

// Under AddressSanitizer every array goes to the general allocator, so that a use after free or
// an overflow of an array is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool cacheBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool cacheBlocks = false;
#else
constexpr bool cacheBlocks = true;
#endif
#else
constexpr bool cacheBlocks = true;
#endif

constexpr std::size_t granule = 16;
constexpr std::size_t sizeClasses = 64;  // blocks of 16, 32, ... 1024 bytes
constexpr std::size_t keptBytes = std::size_t{256} << 10;

struct FreeBlock {
    FreeBlock* next;
};

// Trivial, so that it needs no construction and is usable at any point of a thread's life.
struct BlockCache {
    std::array<FreeBlock*, sizeClasses> free;
    std::size_t bytes;
    bool opened;  // the closer below is registered for this thread
    bool closed;  // the thread is ending: nothing is kept any more
};

thread_local BlockCache cache{};

void closeCache() noexcept {
    for (FreeBlock*& list : cache.free)
        while (list) ::operator delete(std::exchange(list, list->next));
    cache.bytes = 0;
    cache.closed = true;
}

// Hands the thread's kept blocks back when the thread ends.
struct CacheCloser {
    CacheCloser() = default;
    CacheCloser(const CacheCloser&) = delete;
    CacheCloser& operator=(const CacheCloser&) = delete;
    ~CacheCloser() { closeCache(); }
};

[[gnu::cold]] void openCache() {
    thread_local CacheCloser closer;
    cache.opened = true;
}

std::size_t sizeClass(std::size_t bytes) { return (bytes + granule - 1) / granule - 1; }

}  // namespace

void* allocateArray(std::size_t bytes) {
    if (!cacheBlocks || bytes == 0 || bytes > granule * sizeClasses) return ::operator new(bytes);
    const std::size_t c = sizeClass(bytes);
    if (FreeBlock* block = cache.free[c]) {
        cache.free[c] = block->next;
        cache.bytes -= (c + 1) * granule;
        return block;
    }
    // Every block of a class has the class's full size, so that any of them can serve any request of it.
    return ::operator new((c + 1) * granule);
}

void freeArray(void* block, std::size_t bytes) noexcept {
    if (!cacheBlocks || bytes == 0 || bytes > granule * sizeClasses) return ::operator delete(block);
    const std::size_t c = sizeClass(bytes);
    const std::size_t size = (c + 1) * granule;
    if (cache.closed || size > keptBytes - cache.bytes) return ::operator delete(block);
    if (!cache.opened) [[unlikely]] {
        try {
            openCache();
        } catch (...) {
            return ::operator delete(block);
        }
    }
    cache.free[c] = new (block) FreeBlock{cache.free[c]};
    cache.bytes += size;
}

}  // namespace detail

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
