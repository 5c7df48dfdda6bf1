// The process's hash key: see keyed_hash.h.
#include "serial/keyed_hash.h"

#include <random>

namespace serial::detail {

// Builds the key in a static's initializer, which runs once even if threads race here.
const HashKey& processHashKey() {
    static const HashKey key = [] {
        std::random_device random;
        // One draw goes to the high half, another to the low.
        const auto word = [&random] { return (std::uint64_t{random()} << 32) ^ random(); };
        HashKey k;
        k.k0 = word();
        k.k1 = word();
        return k;
    }();
    return key;
}

}  // namespace serial::detail
