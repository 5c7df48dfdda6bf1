// Driver scripts: a line-based list of driver steps (docs/driver-script.md), run against a device.
#pragma once

#include <filesystem>
#include <string_view>

#include "engine/status.h"

namespace engine {

class Driver;

// Scripts larger than this are refused unread: a script is a short list of steps.
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;

// Checks the whole script first (a mistake on any line fails before anything runs), then runs its
// steps in order. A failure names the script and the line: "menu.script:3: no control named
// "Play"".
Status runScript(Driver& driver, const std::filesystem::path& file);
// The same for a script held in memory; `sourceName` stands for the file in messages.
Status runScriptText(Driver& driver, std::string_view text, std::string_view sourceName);

}  // namespace engine
