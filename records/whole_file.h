// A file written whole or not at all, and the system's errors in the player's words.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvil::records {

// Puts `contents` in place of the file that `file` names, once every byte is on the disk: 0 then,
// else the errno of the first step that failed, and the file is as it was. A symbolic link is
// followed, and its target written (ELOOP for a loop); an existing file keeps its mode and its
// owner, and one whose owner this user cannot keep is refused (EPERM). The new text is written to
// an unnamed file where the file system has them, which a kill leaves nothing of, else to a named
// temporary file beside the target, locked while it is in use: each export first clears those
// that a killed one left in the folder.
int WriteWholeFile(const std::filesystem::path& file, std::string_view contents);

// What errno `error` means, in Japanese: the C library and Qt say it in English.
std::string SystemErrorWords(int error);

}  // namespace corvil::records
