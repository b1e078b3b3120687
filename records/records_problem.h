// What went wrong with the records database, in the player's words.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvil::records {

// The player's words for SQLite's result `code`.
std::string Reason(int code);

// `reason`, then the file it concerns: what the records window's top line shows.
std::string Problem(std::string_view reason, const std::filesystem::path& path);

}  // namespace corvil::records
