// Rewriting a settings file by a temporary file beside it, renamed over it once on the disk.
#include "settings/rewrite_by_rename.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "settings/file_contents.h"
#include "settings/file_descriptor.h"
#include "settings/settings_paths.h"

namespace corvil {

Replaced ReplaceByRename(const std::filesystem::path& file, const struct stat& old,
                         std::string_view contents) {
    const std::filesystem::path temporary =
        FolderOf(file) / ("." + file.filename().string() + ".tmp");
    unlink(temporary.c_str());
    FileDescriptor descriptor(
        OpenWithoutWaiting(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
    if (!descriptor.valid()) {
        return Replaced::kNoTemporaryFile;
    }
    // A player cannot give a file away, so only root, writing a player's file, must succeed here.
    const bool owner_kept = fchown(descriptor.get(), old.st_uid, old.st_gid) == 0 || geteuid() != 0;
    if (!owner_kept || fchmod(descriptor.get(), old.st_mode & 07777) != 0 ||
        !WriteAll(descriptor.get(), contents, 0) || fsync(descriptor.get()) != 0 ||
        rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return Replaced::kFailed;
    }
    const FileDescriptor directory(OpenWithoutWaiting(FolderOf(file), O_RDONLY | O_DIRECTORY));
    if (directory.valid()) {
        fsync(directory.get());
    }
    return Replaced::kDone;
}

}  // namespace corvil
