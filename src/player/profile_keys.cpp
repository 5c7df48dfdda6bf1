// ProfileKeys and the device key: see profile_keys.h.
#include "player/profile_keys.h"

#include <nettle/sha2.h>

#include <array>
#include <random>
#include <system_error>

#include "data/save/serialization_manager.h"
#include "engine/device.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "net/protocol.h"

namespace {

constexpr std::size_t kKeyDigits = 32;
// Each digest byte becomes two hex digits, 32 bytes giving 64. read() also uses this as the index
// of the separating space.
constexpr std::size_t kDigestDigits = 2 * SHA256_DIGEST_SIZE;
constexpr char kHex[] = "0123456789abcdef";

// Uppercase digits fail too: claim() compares digests as text, and digestOf() writes lowercase.
bool isLowerHex(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string digestOf(std::string_view key) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    std::string hex;
    for (std::uint8_t b : digest) {
        // High half first, so the byte 0x3b gives "3b".
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

// A user name one line of the file can hold: a nick name the room service would take.
bool storable(std::string_view name) {
    return !name.empty() && name.size() <= ProfileKeys::kMaxNameBytes && net::textProblem(name).empty();
}
// kMaxFileBytes is worked out from kMaxNameBytes, so the build stops if the two name limits drift
// apart.
static_assert(ProfileKeys::kMaxNameBytes == net::kMaxNickName);

}  // namespace

std::string deviceKey() {
    engine::Prefs& prefs = engine::Device::current().prefs();
    std::string key = prefs.getString(kDeviceKeyPref);
    // Any stored value of another form is replaced below. A new key has a new digest, so names
    // bound to the former one then answer taken.
    if (isDeviceKey(key)) return key;
    std::random_device source;  // the system's random source
    key.clear();
    // Four rounds of 32 bits, each written as eight digits from the top four bits down, make the
    // 32 digits.
    for (std::size_t i = 0; i < kKeyDigits; i += 8) {
        const std::uint32_t bits = source();
        for (int shift = 28; shift >= 0; shift -= 4) key += kHex[(bits >> shift) & 15];
    }
    prefs.setString(kDeviceKeyPref, key);
    if (engine::Status s = prefs.save(); !s) engine::logError("The device key could not be stored: " + s.error());
    return key;
}

bool isDeviceKey(std::string_view text) { return isLowerHex(text, kKeyDigits); }

std::filesystem::path ProfileKeys::fileFor(std::string_view world) {
    return SerializationManager::filePath(SerializationManager::worldFolder, world, SerializationManager::worldKeysExtension);
}

ProfileKeys ProfileKeys::load(std::string_view world) {
    ProfileKeys keys;
    // A name that could not name a world file names no keys file either: the bindings then stay in
    // memory only.
    if (!SerializationManager::checkName(world)) return keys;
    // Set before the existence check, so that a world without a keys file gets one at its first
    // new binding.
    keys.file_ = fileFor(world);
    std::error_code ec;
    if (!std::filesystem::exists(keys.file_, ec)) return keys;
    engine::Status s;
    // The size is checked before reading, so an oversized file is not loaded into memory. The
    // limit is 10000 * (64 + 1 + 64 + 1) = 1300000 bytes.
    const std::uintmax_t size = std::filesystem::file_size(keys.file_, ec);
    std::string bytes;
    if (ec)
        s = engine::Status::failure(ec.message());
    else if (size > kMaxFileBytes)
        s = engine::Status::failure("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    else if (s = engine::files::readAll(keys.file_, bytes); s)
        s = keys.read(bytes);
    if (!s) {
        keys.damaged_ = true;
        // read() adds bindings line by line, so those before the bad line are already in the map.
        // Clearing them means a damaged file yields no bindings rather than some.
        keys.digests_.clear();
        engine::logError("The player keys of this world could not be read (" + s.error() +
                         "); no stored character is given to a visitor until the file " + keys.file_.string() +
                         " is mended or removed");
    }
    return keys;
}

engine::Status ProfileKeys::read(const std::string& bytes) {
    std::size_t line = 0;
    for (std::size_t at = 0; at < bytes.size(); ++line) {
        const std::size_t end = bytes.find('\n', at);
        // A file cut off in its last line fails here instead of binding a shortened name. An empty
        // file skips the loop and counts as valid.
        if (end == std::string::npos) return engine::Status::failure("line " + std::to_string(line + 1) + " has no end");
        const std::string_view entry(bytes.data() + at, end - at);
        at = end + 1;
        const auto bad = [&](const char* why) {
            return engine::Status::failure("line " + std::to_string(line + 1) + ": " + why);
        };
        // The shortest entry is 64 digits, a space and one name byte, 66 in all. The size test
        // must come first, as it keeps the index 64 in range.
        if (entry.size() < kDigestDigits + 2 || entry[kDigestDigits] != ' ') return bad("not a digest and a name");
        if (!isLowerHex(entry.substr(0, kDigestDigits), kDigestDigits)) return bad("not a digest");
        // The name is all that follows the first space, so "Ann Lee" keeps its own space.
        const std::string_view name = entry.substr(kDigestDigits + 1);
        if (!storable(name)) return bad("not a user name");
        if (digests_.size() >= kMaxBindings) return bad("more bindings than a world keeps");
        // emplace leaves an existing entry untouched and reports false, so a repeated name makes
        // the whole file damaged instead of one line winning.
        if (!digests_.emplace(std::string(name), std::string(entry.substr(0, kDigestDigits))).second)
            return bad("a name bound twice");
    }
    return engine::Status::success();
}

engine::Status ProfileKeys::write() const {
    std::string bytes;
    // The whole map is written each time, in name order, so the same bindings give the same bytes.
    for (const auto& [name, digest] : digests_) bytes += digest + ' ' + name + '\n';
    return engine::files::writeAtomic(file_, bytes);
}

ProfileKeys::Claim ProfileKeys::claim(const std::string& name, std::string_view key, bool stored) {
    const std::string digest = digestOf(key);
    // An existing binding decides alone, whatever `stored` says. With a damaged file this covers
    // names bound since loading, so a second device is still turned away from them.
    if (auto bound = digests_.find(name); bound != digests_.end())
        return bound->second == digest ? Claim::granted : Claim::taken;
    // With the bindings lost, nobody can tell whose stored character this is. A name without one
    // goes on and may be bound in memory.
    if (damaged_ && stored) return Claim::unreadable;
    if (!storable(name) || digests_.size() >= kMaxBindings) return Claim::refused;
    digests_.emplace(name, digest);
    // A damaged file is kept for whoever mends it; the binding then lasts as long as the room (as
    // it does for a world without a file).
    if (damaged_ || file_.empty()) return Claim::granted;
    // A failed write does not undo the claim: the binding holds in memory, and the next new
    // binding writes it again with the rest.
    if (engine::Status s = write(); !s) engine::logError("The player keys could not be written: " + s.error());
    return Claim::granted;
}
