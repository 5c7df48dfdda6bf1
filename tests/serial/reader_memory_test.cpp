// What reading a stream costs in memory: a name a stream gives once and refers to many times is kept
// once, and descriptions that would take many times their own bytes are refused.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <string>

#include "serial/nrbf_reader.h"
#include "serial/stream_bytes.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace serial;
using testing_support::bytes;
using testing_support::cat;
using testing_support::i32;
using testing_support::str;

const std::string header = cat({bytes({0x00}), i32(1), i32(-1), i32(1), i32(0)});
const std::string end = bytes({0x0B});

// Bytes the program has allocated and not freed.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// One library with a long name; a class whose every member is typed as a class of that library;
// then arrays whose element types alternate between two classes of it. Each member type and array
// names the library by its four-byte id.
std::string sharedLibraryStream(std::size_t nameBytes, int members, int arrays) {
    std::string s = header + cat({bytes({0x0C}), i32(2), str(std::string(nameBytes, 'L'))});
    s += cat({bytes({0x05}), i32(1), str("Holder"), i32(members)});
    for (int i = 0; i < members; ++i) s += str("m" + std::to_string(i));
    s += std::string(static_cast<std::size_t>(members), '\x04');  // Class
    for (int i = 0; i < members; ++i) s += cat({str("C"), i32(2)});
    s += i32(2);
    s += std::string(static_cast<std::size_t>(members), '\x0A');  // every member null
    for (int i = 0; i < arrays; ++i)
        s += cat({bytes({0x07}), i32(3 + i), bytes({0x00}), i32(1), i32(0), bytes({0x04}), str(i % 2 ? "A" : "B"), i32(2)});
    return s + end;
}

TEST(NrbfReaderMemory, ALongLibraryNameReferredToEverywhereIsKeptOnce) {
    const std::string stream = sharedLibraryStream(64 << 10, 256, 2000);
    const std::size_t before = heapInUse();
    Document doc;
    std::string error;
    const bool read = readStream(stream, doc, error);
    const std::size_t held = heapInUse() - before;
    if (read) {
        // The graph's pools are sized from the stream's length up front (about ten bytes a byte).
        EXPECT_LT(held, 16 * stream.size()) << "a stream of " << stream.size() << " bytes takes " << held;
        EXPECT_EQ(doc.classInfo(0).members[255].type.library.size(), std::size_t{64} << 10);
        EXPECT_EQ(doc.elementTypeOf(doc.object(doc.objectCount() - 1)).library.size(), std::size_t{64} << 10);
    } else {
        EXPECT_NE(error.find("too much memory"), std::string::npos) << error;
    }
}

// Members with empty names cost the stream two bytes each and the graph far more; past a small
// multiple of the stream's size the reader stops.
TEST(NrbfReaderMemory, DescriptionsFarLargerThanTheirBytesAreRefused) {
    std::string s = header;
    for (int c = 0; c < 64; ++c) {
        s += cat({bytes({0x04}), i32(1 + c), str("C"), i32(1024)});
        s += std::string(1024, '\x00');  // empty member names
        s += std::string(1024, '\x01');  // String
        s += std::string(1024, '\x0A');  // null values
    }
    s += end;
    Document doc;
    std::string error;
    EXPECT_FALSE(readStream(s, doc, error));
    EXPECT_NE(error.find("too much memory"), std::string::npos) << error;

    // The same classes described once read fine.
    const std::string once = cat({header, bytes({0x04}), i32(1), str("C"), i32(1024), std::string(1024, '\x00'),
                                  std::string(1024, '\x01'), std::string(1024, '\x0A'), end});
    EXPECT_TRUE(readStream(once, doc, error)) << error;
}

}  // namespace
