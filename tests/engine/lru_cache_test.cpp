// The least-recently-used cache: which entry goes first, what counts as a use, and lookups by a
// view of the key.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/lru_cache.h"

namespace engine {
namespace {

// Applies one operation to a small filled cache and then empties it through drain, whose list of
// keys is the order under test. The transparent hash, together with std::equal_to<>, lets find and
// contains take a string_view against std::string keys. Since drain removes every entry, each
// table row works on a cache of its own.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Cache = LruCache<std::string, int, TextHash, std::equal_to<>>;

// The keys in the order the cache gives them up, emptying it.
std::vector<std::string> drain(Cache& cache) {
    // popLeastRecent hands back the key and value and removes the entry, so the loop ends after as
    // many rounds as there were entries.
    std::vector<std::string> order;
    while (!cache.empty()) order.push_back(cache.popLeastRecent().first);
    return order;
}

TEST(LruCache, TheEntryUsedLeastRecentlyGoesFirst) {
    const struct {
        const char* what;
        void (*use)(Cache&);
        std::vector<std::string> order;
    } cases[] = {
        {"no use: as inserted", [](Cache&) {}, {"a", "b", "c"}},
        {"a found", [](Cache& c) { ASSERT_NE(c.find(std::string_view("a")), nullptr); }, {"b", "c", "a"}},
        {"b inserted again", [](Cache& c) { c.insert("b", 20); }, {"a", "c", "b"}},
        {"a missed, then c, then a found", [](Cache& c) {
             // A miss must not disturb the order: from a, b, c, finding c changes nothing, and
             // finding a then gives b, c, a.
             EXPECT_EQ(c.find(std::string_view("x")), nullptr);
             c.find(std::string_view("c"));
             c.find(std::string_view("a"));
         }, {"b", "c", "a"}},
        {"contains is no use", [](Cache& c) { EXPECT_TRUE(c.contains(std::string_view("a"))); }, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        Cache cache;
        cache.insert("a", 1);
        cache.insert("b", 2);
        cache.insert("c", 3);
        c.use(cache);
        EXPECT_EQ(cache.size(), 3u) << c.what;
        EXPECT_EQ(drain(cache), c.order) << c.what;
    }
}

TEST(LruCache, ValuesFollowTheirKeysThroughReplacementAndEviction) {
    Cache cache;
    for (int i = 0; i < 100; ++i) {
        cache.insert(std::to_string(i), i);
        // "0" is found again after at most five inserts, fewer than the eight entries kept, so it
        // never becomes the oldest.
        if (i % 5 == 0) cache.find(std::string_view("0"));  // kept in use
        while (cache.size() > 8) cache.popLeastRecent();
    }
    ASSERT_EQ(cache.size(), 8u);
    ASSERT_NE(cache.find(std::string_view("0")), nullptr) << "the key in use stays";
    EXPECT_EQ(*cache.find(std::string_view("0")), 0);
    EXPECT_EQ(*cache.find(std::string_view("99")), 99);
    EXPECT_FALSE(cache.contains(std::string_view("50")));
    cache.insert("99", -1);
    EXPECT_EQ(cache.size(), 8u) << "a key inserted again is replaced, not doubled";
    EXPECT_EQ(*cache.find(std::string_view("99")), -1);
    // The lookups above refreshed "0" and "99", so the oldest of the eight is "93"; its value must
    // still match its key.
    const auto [key, value] = cache.popLeastRecent();
    EXPECT_EQ(value, std::stoi(key));
    cache.clear();
    EXPECT_TRUE(cache.empty());
    cache.insert("again", 5);
    EXPECT_EQ(drain(cache), std::vector<std::string>{"again"});
}

}  // namespace
}  // namespace engine
