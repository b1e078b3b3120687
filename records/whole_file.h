// A file written whole or not at all, and the system's errors in the player's words.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvil::records {

// Writes `contents` to a new file beside `file` and renames it over `file` once every byte is on
// the disk; 0 then, else the errno of the first step that failed, and `file` is as it was.
int WriteWholeFile(const std::filesystem::path& file, std::string_view contents);

// What errno `error` means, in Japanese: the C library and Qt say it in English.
std::string SystemErrorWords(int error);

}  // namespace corvil::records
