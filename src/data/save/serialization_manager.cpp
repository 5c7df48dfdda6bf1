// SerializationManager: file paths, name checks, atomic saves and guarded loads; see the header.
#include "data/save/serialization_manager.h"

#include <string>
#include <system_error>

#include "engine/device.h"
#include "engine/files.h"
#include "engine/log.h"
#include "serial/nrbf_reader.h"

namespace {

// Turns save records into files and back. Saving checks the folder, name and extension, serializes
// into memory and only then writes; loading makes the same checks, then tests existence and size
// before reading and parsing. Save failures come back as a Status for the caller to report, while
// load failures are logged here and come back as nullopt. The public functions for worlds, account
// and cosmetics only supply folder, name and extension to _save and _load.
engine::Status checkFolder(std::string_view folder) {
    if (folder == SerializationManager::worldFolder || folder == SerializationManager::accountFolder ||
        folder == SerializationManager::cosmeticsFolder)
        return engine::Status::success();
    return engine::Status::failure("\"" + std::string(folder) + "\" is not a save folder");
}

// The gate that both saveRecord and _load pass before any path is built. The extension follows the
// same rules as the name, since it too becomes part of the path.
engine::Status checkTarget(std::string_view folder, std::string_view name, std::string_view extension) {
    if (engine::Status s = checkFolder(folder); !s) return s;
    if (engine::Status s = SerializationManager::checkName(name); !s) return s;
    if (engine::Status s = SerializationManager::checkName(extension); !s)
        return engine::Status::failure("bad extension: " + s.error());
    return engine::Status::success();
}

// Record selects the formatter's serialize overload. The bytes are complete before the file is
// touched, so a refused name or a failed serialization leaves the previous save as it was.
template <typename Record>
engine::Status saveRecord(std::string_view name, const Record& record, std::string_view folder,
                          std::string_view extension) {
    if (engine::Status s = checkTarget(folder, name, extension); !s)
        return engine::Status::failure("cannot save \"" + std::string(name) + "\": " + s.error());
    std::string bytes;
    if (engine::Status s = SerializationManager::GetBinaryFormatter().serialize(record, bytes); !s)
        return engine::Status::failure("cannot save \"" + std::string(name) + "\": " + s.error());
    return engine::files::writeAtomic(SerializationManager::filePath(folder, name, extension), bytes);
}

void logLoadFailure(const std::string& detail) {
    engine::Device::current().log().write(engine::LogType::Error, "Failed to load file", detail);
}

}  // namespace

BinaryFormatter SerializationManager::GetBinaryFormatter() { return BinaryFormatter{}; }

// Joins the parts without checking them, so callers run checkName first. World "Alpha" gives
// savegame/Alpha.save under the data folder.
std::filesystem::path SerializationManager::filePath(std::string_view folder, std::string_view name,
                                                     std::string_view extension) {
    return engine::Device::current().dataDir() / std::string(folder) /
           (std::string(name) + "." + std::string(extension));
}

engine::Status SerializationManager::checkName(std::string_view name) {
    if (name.empty()) return engine::Status::failure("the name is empty");
    std::size_t characters = 0;
    for (const char c : name) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // pass for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return engine::Status::failure("the name contains a control character");
        if (c == '/' || c == '\\') return engine::Status::failure("the name contains a path separator");
        // "é" is the bytes C3 A9: C3 is counted, A9 masks to 0x80 and is not, so the letter counts
        // once.
        if ((byte & 0xC0) != 0x80) ++characters;  // UTF-8: continuation bytes belong to the character before
    }
    // Refused anywhere in the name, so "a..b" fails while "a.b" passes.
    if (name.find("..") != std::string_view::npos) return engine::Status::failure("the name contains \"..\"");
    // The limit is in characters, not bytes: 64 two-byte letters pass at 128 bytes.
    if (characters > maxNameLength)
        return engine::Status::failure("the name is longer than " + std::to_string(maxNameLength) + " characters");
    return engine::Status::success();
}

engine::Status SerializationManager::_save(std::string_view name, const SaveData& record, std::string_view folder,
                                           std::string_view extension) {
    return saveRecord(name, record, folder, extension);
}

engine::Status SerializationManager::_save(std::string_view name, const PlayerAccountData& record,
                                           std::string_view folder, std::string_view extension) {
    return saveRecord(name, record, folder, extension);
}

engine::Status SerializationManager::_save(std::string_view name, const cosmetics::CosmeticsData& record,
                                           std::string_view folder, std::string_view extension) {
    return saveRecord(name, record, folder, extension);
}

// The result may hold any of the three record kinds, whatever the folder, because the kind is not
// compared with it here. Callers must check which alternative they received.
std::optional<SaveRecord> SerializationManager::_load(std::string_view folder, std::string_view name,
                                                      std::string_view extension) {
    if (engine::Status s = checkTarget(folder, name, extension); !s) {
        logLoadFailure("\"" + std::string(name) + "\": " + s.error());
        return std::nullopt;
    }
    const std::filesystem::path path = filePath(folder, name, extension);
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined also yields false and
    // is logged as a wrong path.
    if (!std::filesystem::exists(path, ec)) {
        engine::logInfo("wrong path : " + path.string());
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Checked before reading, so an oversized file is never pulled into memory. If the size query
    // failed, size is meaningless and the decision is left to readAll.
    if (!ec && size > serial::ReadLimits{}.maxStreamBytes) {
        logLoadFailure(path.string() + ": the file is too large to be a save file");
        return std::nullopt;
    }
    std::string bytes;
    if (engine::Status s = engine::files::readAll(path, bytes); !s) {
        logLoadFailure(s.error());
        return std::nullopt;
    }
    SaveRecord record;
    if (engine::Status s = GetBinaryFormatter().deserialize(bytes, record); !s) {
        logLoadFailure(path.string() + ": " + s.error());
        return std::nullopt;
    }
    return record;
}

engine::Status SerializationManager::save(std::string_view name, const SaveData& world) {
    return _save(name, world, worldFolder, worldExtension);
}

std::optional<SaveRecord> SerializationManager::Load(std::string_view name) {
    return _load(worldFolder, name, worldExtension);
}

// The name is checked before any path is built from it, and a refused name removes nothing.
bool SerializationManager::Delete(std::string_view name) {
    if (!checkName(name)) return false;
    const std::filesystem::path path = filePath(worldFolder, name, worldExtension);
    // A save that was interrupted leaves its temporary file beside the world's; it goes too.
    // So does its player keys file: a new world of the same name starts with no character bound.
    const std::filesystem::path keys = filePath(worldFolder, name, worldKeysExtension);
    bool removed = true;
    // The removal stands left of && so that it runs for every file even after an earlier one
    // failed; with the order reversed, the first failure would skip the rest.
    for (const std::filesystem::path& file : {path, engine::files::temporaryPath(path), keys, engine::files::temporaryPath(keys)})
        removed = static_cast<bool>(engine::files::removeFile(file)) && removed;
    return removed;
}

engine::Status SerializationManager::SavePlayerAccount(const PlayerAccountData& account) {
    return _save(accountName, account, accountFolder, accountExtension);
}

// A missing file and an unreadable one both give nullopt; only the log tells them apart.
std::optional<SaveRecord> SerializationManager::LoadPlayerAccount() {
    return _load(accountFolder, accountName, accountExtension);
}

engine::Status SerializationManager::saveCosmetics(const cosmetics::CosmeticsData& cosmetics) {
    return _save(cosmeticsName, cosmetics, cosmeticsFolder, cosmeticsExtension);
}

std::optional<SaveRecord> SerializationManager::loadCosmeticData() {
    return _load(cosmeticsFolder, cosmeticsName, cosmeticsExtension);
}
