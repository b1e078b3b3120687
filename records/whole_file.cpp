// A file written whole or not at all, and the system's errors in the player's words.
#include "records/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "settings/file_descriptor.h"
#include "settings/settings_paths.h"

namespace corvil::records {

namespace {

namespace fs = std::filesystem;

// A temporary file's name: "." and the target's name, then this mark and 16 hexadecimal digits.
constexpr std::string_view kTemporaryMark = ".corvil-export-";
constexpr std::size_t kTemporaryDigits = 16;

// Writes every byte, going on after a write that took part of them; false with errno set.
bool WriteAll(int descriptor, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = write(descriptor, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool IsTemporaryName(std::string_view name) {
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (!name.starts_with('.') || mark == std::string_view::npos || mark < 2) {
        return false;
    }
    const std::string_view digits = name.substr(mark + kTemporaryMark.size());
    return digits.size() == kTemporaryDigits && std::ranges::all_of(digits, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

fs::path TemporaryBeside(const fs::path& target) {
    static std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    char digits[kTemporaryDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
    return FolderOf(target) /
           ("." + target.filename().string() + std::string(kTemporaryMark) + digits);
}

bool SameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Removes the temporary files of exports that were killed: every export holds its own locked
// while it lives, so a lock that is free marks one whose writer is gone.
void ClearLeftTemporaries(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path path = entry->path();
        if (!IsTemporaryName(path.filename().string())) {
            continue;
        }
        const FileDescriptor left(OpenWithoutWaiting(path, O_RDONLY | O_NOFOLLOW));
        struct stat held {};
        struct stat named {};
        if (left.valid() && fstat(left.get(), &held) == 0 && S_ISREG(held.st_mode) &&
            flock(left.get(), LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 &&
            SameFile(held, named)) {
            unlink(path.c_str());
        }
    }
}

// Gives the new file the mode and the owner of the one it replaces, `old`; nothing for a new
// file, which is made as every program makes one. EPERM when the owner cannot be kept: the file
// would be taken from its owner.
int KeepModeAndOwner(int descriptor, const std::optional<struct stat>& old) {
    struct stat made {};
    if (!old) {
        return 0;
    }
    if (fstat(descriptor, &made) != 0) {
        return errno;
    }
    if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
        fchown(descriptor, old->st_uid, old->st_gid) != 0) {
        return EPERM;
    }
    // After the owner, which clears the set-user and set-group bits.
    return fchmod(descriptor, old->st_mode & 07777) == 0 ? 0 : errno;
}

int WriteAndSync(int descriptor, const std::optional<struct stat>& old, std::string_view contents) {
    if (const int error = KeepModeAndOwner(descriptor, old); error != 0) {
        return error;
    }
    return WriteAll(descriptor, contents) && fsync(descriptor) == 0 ? 0 : errno;
}

// Gives the unnamed file open at `descriptor` the name `path`; false with errno set, EEXIST when
// the name is taken.
bool Name(int descriptor, const fs::path& path) {
    const std::string open_file = "/proc/self/fd/" + std::to_string(descriptor);
    if (linkat(AT_FDCWD, open_file.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    // Without /proc, only a process that may read any file can link by descriptor.
    return errno != ENOENT ? false
                           : linkat(descriptor, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// The way through an unnamed file, which a kill leaves nothing of until it is named. A new file
// is named at once; an existing one needs a name beside it to rename over it, which stands for as
// long as a rename takes. Nothing when the file system makes no unnamed files, or cannot name one.
std::optional<int> WriteThroughUnnamedFile(const fs::path& target,
                                           const std::optional<struct stat>& old,
                                           std::string_view contents) {
    const FileDescriptor file(
        open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!file.valid()) {
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? std::nullopt
                                                                         : std::optional(errno);
    }
    // Locked before it has a name, so that no export takes it for one left by a kill. Nothing
    // else can hold it yet; a file system without such locks goes without.
    flock(file.get(), LOCK_EX | LOCK_NB);
    if (const int error = WriteAndSync(file.get(), old, contents); error != 0) {
        return error;
    }
    if (!old && Name(file.get(), target)) {
        return 0;
    }
    if (errno != EEXIST && !old) {
        return std::nullopt;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path temporary = TemporaryBeside(target);
        if (!Name(file.get(), temporary)) {
            if (errno == EEXIST) {
                continue;
            }
            return errno == ENOENT || errno == EPERM ? std::nullopt : std::optional(errno);
        }
        if (rename(temporary.c_str(), target.c_str()) != 0) {
            const int error = errno;
            unlink(temporary.c_str());
            return error;
        }
        return 0;
    }
    return EEXIST;
}

// The way through a named temporary file beside the target, locked while it is written.
int WriteThroughNamedFile(const fs::path& target, const std::optional<struct stat>& old,
                          std::string_view contents) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path temporary = TemporaryBeside(target);
        const FileDescriptor file(
            OpenWithoutWaiting(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
        if (!file.valid()) {
            if (errno == EEXIST) {
                continue;
            }
            return errno;
        }
        // Another export may take it for one left by a kill between its making and its lock, and
        // clear it: then another name. A file system without such locks goes without.
        struct stat made {};
        struct stat named {};
        const bool taken = flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (taken || fstat(file.get(), &made) != 0 || lstat(temporary.c_str(), &named) != 0 ||
            !SameFile(made, named)) {
            continue;
        }
        int error = WriteAndSync(file.get(), old, contents);
        if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) {
            error = errno;
        }
        if (error != 0) {
            unlink(temporary.c_str());
        }
        return error;
    }
    return EEXIST;
}

struct ErrorWords {
    int error;
    std::string_view words;
};

constexpr std::array kErrorWords = {
    ErrorWords{ENOSPC, "ディスクがいっぱいです"},
    ErrorWords{EDQUOT, "ディスクの使用量の上限に達しました"},
    ErrorWords{EACCES, "書き込む権限がありません"},
    ErrorWords{EPERM, "書き込む権限がありません"},
    ErrorWords{EROFS, "読み取り専用のディスクです"},
    ErrorWords{ENOENT, "フォルダーがありません"},
    ErrorWords{ENOTDIR, "フォルダーがありません"},
    ErrorWords{EISDIR, "同じ名前のフォルダーがあります"},
    ErrorWords{ENAMETOOLONG, "名前が長すぎます"},
    ErrorWords{EFBIG, "ファイルが大きすぎます"},
    ErrorWords{EIO, "読み書きに失敗しました"},
    ErrorWords{ELOOP, "リンクをたどれません"},
};

}  // namespace

int WriteWholeFile(const fs::path& file, std::string_view contents) {
    // The file the path names: a link stays a link, and its target gets the new text.
    const std::optional<fs::path> target = FollowLinks(file);
    if (!target) {
        return ELOOP;
    }
    ClearLeftTemporaries(FolderOf(*target));
    struct stat status {};
    std::optional<struct stat> old;
    if (lstat(target->c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return EISDIR;
        }
        old = status;
    }
    const std::optional<int> unnamed = WriteThroughUnnamedFile(*target, old, contents);
    const int error = unnamed ? *unnamed : WriteThroughNamedFile(*target, old, contents);
    if (error != 0) {
        return error;
    }
    const FileDescriptor directory(OpenWithoutWaiting(FolderOf(*target), O_RDONLY | O_DIRECTORY));
    if (directory.valid()) {
        fsync(directory.get());
    }
    return 0;
}

std::string SystemErrorWords(int error) {
    for (const ErrorWords& known : kErrorWords) {
        if (known.error == error) {
            return std::string(known.words);
        }
    }
    return "書き込めません (エラー番号 " + std::to_string(error) + ")";
}

}  // namespace corvil::records
