// Rewriting a settings file by a temporary file beside it, renamed over it once on the disk.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string_view>

namespace corvil {

enum class Replaced { kDone, kFailed, kNoTemporaryFile };

// Writes `contents` to a temporary file beside `file`, flushes it to disk and renames it over
// `file`, keeping the permissions and owner of `old`, its status. Only the holder of the lock
// touches the temporary file, so one fixed name serves, and one left behind by a killed writer is
// replaced by the next. Where no temporary file can be made, for whatever reason (a folder closed
// to new files, one left there that cannot be removed, a folder of that name), nothing is done:
// kNoTemporaryFile.
Replaced ReplaceByRename(const std::filesystem::path& file, const struct stat& old,
                         std::string_view contents);

}  // namespace corvil
