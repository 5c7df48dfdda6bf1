// SerializationManager: the only code that touches save files. Worlds, the account and the cosmetics
// live as MS-NRBF streams under the device's persistent data folder; saves replace a file
// atomically, loads read it back through the bounded reader.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "data/save/save_format.h"
#include "engine/status.h"

class SerializationManager {
public:
    // The three kinds of file: persistent data folder/<folder>/<name>.<extension>.
    static constexpr std::string_view worldFolder = "savegame";
    static constexpr std::string_view worldExtension = "save";
    // Beside each world file: which device owns each of its characters (player/profile_keys.h).
    static constexpr std::string_view worldKeysExtension = "keys";
    static constexpr std::string_view accountFolder = "accountData";
    static constexpr std::string_view accountName = "accData";
    static constexpr std::string_view accountExtension = "acc";
    static constexpr std::string_view cosmeticsFolder = "cosData";
    static constexpr std::string_view cosmeticsName = "data";
    static constexpr std::string_view cosmeticsExtension = "cos";
    static constexpr std::size_t maxNameLength = 64;  // characters

    // A new formatter with the vector and rotation surrogates; every save and load makes its own.
    static BinaryFormatter GetBinaryFormatter();

    // Writes `record` as the one stream of its file, replacing the old file only once the new one is
    // complete on disk. Fails, writing nothing, for a name that checkName refuses or a folder that is
    // not one of the three.
    static engine::Status _save(std::string_view name, const SaveData& record, std::string_view folder,
                                std::string_view extension);
    static engine::Status _save(std::string_view name, const PlayerAccountData& record, std::string_view folder,
                                std::string_view extension);
    static engine::Status _save(std::string_view name, const cosmetics::CosmeticsData& record, std::string_view folder,
                                std::string_view extension);

    // The root record of the file, or none: a missing file logs "wrong path : <path>" (information);
    // a file that cannot be read, is damaged or holds anything but one save record logs
    // "Failed to load file" (error, with the reason as the message's detail).
    static std::optional<SaveRecord> _load(std::string_view folder, std::string_view name, std::string_view extension);

    // Worlds, by name, in "savegame".
    static engine::Status save(std::string_view name, const SaveData& world);
    static std::optional<SaveRecord> Load(std::string_view name);
    // True when the world's file, its keys file, and the temporary files of interrupted saves, are gone
    // afterwards (also when there were none); false when the name is refused or a file could not be
    // removed. Logs nothing.
    static bool Delete(std::string_view name);

    static engine::Status SavePlayerAccount(const PlayerAccountData& account);
    static std::optional<SaveRecord> LoadPlayerAccount();

    static engine::Status saveCosmetics(const cosmetics::CosmeticsData& cosmetics);
    static std::optional<SaveRecord> loadCosmeticData();

    // Whether `name` may name a file: not empty, at most maxNameLength characters, and without "/",
    // "\\", "..", NUL or another control character. World names come from players and from stored
    // files, so they never reach a path unchecked.
    static engine::Status checkName(std::string_view name);

    // persistent data folder + "/" + folder + "/" + name + "." + extension
    static std::filesystem::path filePath(std::string_view folder, std::string_view name, std::string_view extension);
};
