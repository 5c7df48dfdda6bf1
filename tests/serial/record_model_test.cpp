// The record graph's pools when a graph is reused: cleared and refilled, or moved away.
#include <gtest/gtest.h>

#include <string>
#include <utility>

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

}  // namespace
