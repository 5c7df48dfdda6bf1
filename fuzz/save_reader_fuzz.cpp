// Fuzz target for save files: any bytes must give a save record or a clean failure; a record that
// was read must write, and what it writes must read back and write to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "data/save/save_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const BinaryFormatter formatter;
    SaveRecord record;
    if (!formatter.deserialize(std::string_view(reinterpret_cast<const char*>(data), size), record)) return 0;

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
