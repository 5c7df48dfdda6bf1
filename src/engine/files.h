// File helpers for the device's persistent data folder: whole-file reads, atomic replacement and
// directory listings in a defined order. The engine writes nowhere but the data folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/status.h"

namespace engine::files {

namespace fs = std::filesystem;

// The default data folder: $XDG_DATA_HOME/korvalis, else $HOME/.local/share/korvalis.
fs::path defaultDataDir();

// Replaces `path` with `bytes` so that a crash or a failed write leaves either the old file or the
// new one, never a mix: writes `<path>.tmp`, flushes it to disk, renames it over `path`. Parent
// folders are created. On failure the old file is untouched and the temporary file removed.
Status writeAtomic(const fs::path& path, std::string_view bytes);
// The temporary file writeAtomic writes before the rename, `<path>.tmp`; a crash may leave it behind.
fs::path temporaryPath(const fs::path& path);

Status readAll(const fs::path& path, std::string& out);

// Regular files directly inside `dir` whose name ends with `extension` (all when empty), sorted by
// file name (byte order), so every device lists a folder alike. A missing folder lists nothing.
std::vector<fs::path> listDirectory(const fs::path& dir, std::string_view extension = {});

// Removes a file; a file that is already gone counts as removed.
Status removeFile(const fs::path& path);

Status ensureDirectory(const fs::path& dir);

}  // namespace engine::files
