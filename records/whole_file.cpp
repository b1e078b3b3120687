// A file written whole or not at all, and the system's errors in the player's words.
#include "records/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <random>
#include <utility>

namespace corvil::records {

namespace {

namespace fs = std::filesystem;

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
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::random_device seed;
    fs::path temporary;
    int descriptor = -1;
    // A name of its own in the same folder, so that the rename replaces the file in one step.
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
        temporary = folder / ("." + file.filename().string() + "." + std::to_string(seed()));
        descriptor =
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) {
            return errno;
        }
    }
    if (descriptor < 0) {
        return EEXIST;
    }
    int error = 0;
    if (!WriteAll(descriptor, contents) || fsync(descriptor) != 0) {
        error = errno;
    }
    if (close(descriptor) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && rename(temporary.c_str(), file.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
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
