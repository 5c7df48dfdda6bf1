// The record graph's pools when a graph is reused (cleared and refilled, or moved away), and the
// hash its string interning looks texts up by.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "serial/keyed_hash.h"
#include "serial/nrbf_reader.h"
#include "serial/nrbf_writer.h"

namespace {

using namespace serial;

// An object array of `length` elements, every one the Int32 `value`, as the document's root.
std::uint32_t filledArray(Document& d, std::uint32_t length, std::int32_t value) {
    const std::uint32_t arr = d.addArray(d.addType(TypeInfo::object()), length);
    for (std::uint32_t i = 0; i < length; ++i) d.set(arr, i, Slot::ofInt32(value));
    d.setRoot(arr);
    return arr;
}

bool allNull(const Document& d, std::uint32_t object) {
    for (const Slot& s : d.slots(d.object(object)))
        if (!s.isNull()) return false;
    return true;
}

TEST(RecordModel, ObjectsOfAReusedDocumentStartWithNullSlots) {
    const ClassInfo pair{"Pair", "Lib", {{"a", TypeInfo::object()}, {"b", TypeInfo::object()}}};
    Document d;
    filledArray(d, 300, 7);  // more slots than the pool starts with
    d.clear();
    EXPECT_EQ(d.objectCount(), 0u);
    EXPECT_EQ(d.slotCount(), 0u);

    const std::uint32_t arr = d.addArray(d.addType(TypeInfo::object()), 300);
    EXPECT_TRUE(allNull(d, arr));
    EXPECT_TRUE(allNull(d, d.addClassObject(d.addClass(&pair))));
    EXPECT_EQ(d.slotCount(), 302u);

    // A read into a used document leaves only what the stream holds.
    Document written;
    written.setRoot(written.addArray(written.addType(TypeInfo::object()), 3));
    std::string stream, error;
    ASSERT_TRUE(writeStream(written, stream, error)) << error;
    ASSERT_TRUE(readStream(stream, d, error)) << error;
    EXPECT_EQ(d.objectCount(), 1u);
    EXPECT_EQ(d.slotCount(), 3u);
    EXPECT_TRUE(allNull(d, d.root()));
}

TEST(RecordModel, AMovedDocumentKeepsItsGraphAndLeavesAnEmptyOne) {
    Document from;
    filledArray(from, 5, 42);
    Document to(std::move(from));
    ASSERT_EQ(to.objectCount(), 1u);
    EXPECT_EQ(to.slotCount(), 5u);
    EXPECT_EQ(to.slots(to.object(to.root()))[4].int32(), 42);

    // The one moved from is empty and usable.
    EXPECT_EQ(from.objectCount(), 0u);
    EXPECT_EQ(from.slotCount(), 0u);
    const std::uint32_t arr = from.addArray(from.addType(TypeInfo::object()), 2);
    EXPECT_TRUE(allNull(from, arr));
    from.clear();

    Document assigned;
    filledArray(assigned, 9, 1);
    assigned = std::move(to);
    EXPECT_EQ(assigned.slotCount(), 5u);
    EXPECT_EQ(assigned.slots(assigned.object(assigned.root()))[0].int32(), 42);
    EXPECT_EQ(to.slotCount(), 0u);
}

// The reference vectors of SipHash-2-4 (key 00..0f, message 00..len-1): the rounds, the word order
// and the closing word of leftover bytes and length are those of the published function.
TEST(KeyedHash, SipHashMatchesTheReferenceVectors) {
    detail::HashKey key;
    for (std::uint64_t b = 0; b < 8; ++b) {
        key.k0 |= b << (8 * b);
        key.k1 |= (b + 8) << (8 * b);
    }
    std::string message;
    for (char c = 0; c < 16; ++c) message.push_back(c);
    const struct {
        std::size_t length;
        std::uint64_t hash;
    } cases[] = {{0, 0x726fdb47dd0e0e31u}, {8, 0x93f5f5799a932462u}, {15, 0xa129ca6149be45e5u}};
    for (const auto& c : cases)
        EXPECT_EQ((detail::sipHash<2, 4>(std::string_view(message).substr(0, c.length), key)), c.hash) << c.length;
}

// Player names that an unkeyed hash (FNV-1a) sends to one place of a table of 2^16 cells: probing
// past each other, interning them took time quadratic in their number.
std::vector<std::string> namesThatCollideUnkeyed(std::size_t count) {
    std::vector<std::string> names;
    for (std::uint64_t i = 0; names.size() < count; ++i) {
        std::string name = "player" + std::to_string(i);
        std::uint64_t h = 14695981039346656037u;
        for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
        // One more byte that clears the low 16 bits: possible where bits 8..15 are already clear.
        if ((h & 0xFF00) != 0) continue;
        name.push_back(static_cast<char>(h & 0xFF));
        names.push_back(std::move(name));
    }
    return names;
}

TEST(KeyedHash, NamesChosenToCollideSpreadOverTheInternTable) {
    const std::vector<std::string> names = namesThatCollideUnkeyed(4096);
    std::set<std::size_t> cells;
    for (const std::string& name : names) cells.insert(detail::textHash(name) & 0xFFFF);
    // 4096 random cells of 65536 are about 3970 distinct ones.
    EXPECT_GT(cells.size(), 3800u);

    // Interning them still gives one object per distinct text.
    Document d;
    std::vector<std::uint32_t> first;
    for (const std::string& name : names) first.push_back(d.internString(name));
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(d.internString(names[i]), first[i]);
        EXPECT_EQ(d.text(d.object(first[i])), names[i]);
    }
    EXPECT_EQ(d.objectCount(), names.size());
}

}  // namespace
