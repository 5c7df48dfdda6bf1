// ProfileKeys: which device each stored character of an online world belongs to, so that no one
// who joins under another player's user name receives that player's character.
//
// Every device keeps a random key in its preferences (deviceKey()) and sends it with its request
// for a profile. The host binds each user name to the key that first asked for it and refuses that
// name to any other key.
//
// The keys file lies beside the world file, <data>/savegame/<world>.keys; the world file's layout is
// unchanged. It is UTF-8 text, one binding per line: the SHA-256 digest of the device key as 64
// lowercase hex digits, one space, the user name (valid UTF-8 without control characters), "\n":
//
//   3b1f...9c0e Ann Lee
//   d07a...41b2 Bob
//
// Only digests are stored: the file never holds a device's key. It is replaced atomically, like
// the world file, and is read only up to kMaxFileBytes and kMaxBindings. A file that cannot be read
// is logged and kept as it is; while it is, no stored character is given to any visitor (new names
// still play), so a damaged file can neither hand a character to the wrong device nor lose one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/status.h"

// This device's key: 32 lowercase hex digits from the system's random source, made on first use
// and kept in the preferences under kDeviceKeyPref. A secret: never logged or shown.
std::string deviceKey();
inline constexpr const char* kDeviceKeyPref = "deviceKey";
// Whether `text` has the form of a device key.
bool isDeviceKey(std::string_view text);

class ProfileKeys {
public:
    static constexpr std::size_t kMaxBindings = 10000;
    static constexpr std::size_t kMaxNameBytes = 64;  // the room service's longest nick name
    // Room for every binding: 64 digest digits, a space, a name and a newline each.
    static constexpr std::uintmax_t kMaxFileBytes = kMaxBindings * (64 + 1 + kMaxNameBytes + 1);

    enum class Claim {
        granted,     // the name is this key's, or it was free and is now bound to it
        taken,       // the name belongs to another device
        unreadable,  // the keys file is damaged and the name has a stored character
        refused,     // the name cannot be stored (not clean text), or the file is full
    };

    // No bindings, kept in memory only (a world without a name).
    ProfileKeys() = default;

    // <data>/savegame/<world>.keys
    static std::filesystem::path fileFor(std::string_view world);
    // The bindings of the world; none for a missing file, kept in memory only for a name that could
    // not name a world file. A damaged file is logged as an error.
    static ProfileKeys load(std::string_view world);
    // Whether `key` may have the character stored under `name` (`stored`: the world has one). A free
    // name is bound to the key and the file rewritten.
    Claim claim(const std::string& name, std::string_view key, bool stored);

    bool damaged() const { return damaged_; }
    std::size_t size() const { return digests_.size(); }

private:
    engine::Status read(const std::string& bytes);
    engine::Status write() const;

    std::filesystem::path file_;
    std::map<std::string, std::string, std::less<>> digests_;  // user name -> digest of its key
    bool damaged_ = false;
};
