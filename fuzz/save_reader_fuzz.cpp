// Fuzz target for save files: any bytes must give a save record or a clean failure; a record that
// was read must write, and what it writes must read back and write to the same bytes.
//
// Inputs that start with 0xFE take a shape that inputs of the usual length never reach: a long name
// given once and referred to from many places. The second byte picks a length from 4 KiB to 1 MiB,
// and each of the first few one-byte strings "~" (bytes 01 7E) after it becomes a string of that
// length; the reader must stay linear in the size of what it is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "data/save/save_format.h"

namespace {

std::string expanded(std::string_view data) {
    const std::size_t length = (std::size_t{static_cast<std::uint8_t>(data[1])} + 1) * 4096;
    std::string lengthPrefix;
    for (std::size_t n = length; ; n >>= 7) {
        if (n < 0x80) {
            lengthPrefix.push_back(static_cast<char>(n));
            break;
        }
        lengthPrefix.push_back(static_cast<char>((n & 0x7F) | 0x80));
    }
    std::string out;
    int expansions = 0;
    for (std::size_t i = 2; i < data.size(); ++i) {
        if (expansions < 4 && data[i] == '\x01' && i + 1 < data.size() && data[i + 1] == '~') {
            out += lengthPrefix;
            out.append(length, '~');
            ++expansions;
            ++i;
            continue;
        }
        out.push_back(data[i]);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string longer;
    if (size >= 2 && data[0] == 0xFE) {
        longer = expanded(input);
        input = longer;
    }

    const BinaryFormatter formatter;
    SaveRecord record;
    if (!formatter.deserialize(input, record)) return 0;

    std::string written;
    std::visit([&](const auto& r) {
        if (!formatter.serialize(r, written)) std::abort();
    }, record);
    SaveRecord back;
    if (!formatter.deserialize(written, back)) std::abort();
    std::string again;
    std::visit([&](const auto& r) {
        if (!formatter.serialize(r, again)) std::abort();
    }, back);
    // Compared as bytes, not records: a NaN read from a file is not equal to itself.
    if (again != written) std::abort();
    return 0;
}
