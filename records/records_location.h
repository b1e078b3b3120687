// Where the records database lives.
#pragma once

#include <filesystem>

namespace corvil::records {

// Where the database lives: beside the settings file the game writes, named after the executable.
std::filesystem::path RecordsFileFor(const std::filesystem::path& settingsFile);

// The database of the game whose settings file is `settingsFile`: beside it when the game writes
// its settings beside `executable`, else the same name in the player's data directory
// ($XDG_DATA_HOME/corvil, by default ~/.local/share/corvil); empty when neither can be named.
std::filesystem::path GameRecordsFile(const std::filesystem::path& settingsFile,
                                      const std::filesystem::path& executable);

}  // namespace corvil::records
