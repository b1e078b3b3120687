// The settings file's bytes through an open descriptor: its whole contents read, bytes written.
#include "settings/file_contents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace corvil {
namespace {

// The whole contents of an open regular file, or nothing when it is something else, too large
// or unreadable; `shrank` tells whether it ended before the size it had when the read began.
std::optional<std::string> ReadContentsOnce(int descriptor, bool& shrank) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kLargestFile) {
        return std::nullopt;
    }
    std::string contents;
    std::size_t length = 0;
    // One byte more than the file's size, so that a file growing meanwhile ends the read too.
    contents.resize(static_cast<std::size_t>(status.st_size) + 1);
    while (true) {
        if (length == contents.size()) {
            if (contents.size() > static_cast<std::size_t>(kLargestFile)) {
                return std::nullopt;
            }
            contents.resize(contents.size() * 2);
        }
        const ssize_t count = pread(descriptor, contents.data() + length, contents.size() - length,
                                    static_cast<off_t>(length));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        length += static_cast<std::size_t>(count);
    }
    shrank = length < static_cast<std::size_t>(status.st_size);
    contents.resize(length);
    return contents;
}

}  // namespace

std::optional<std::string> ReadContents(int descriptor) {
    constexpr int kAttempts = 3;
    std::optional<std::string> contents;
    bool shrank = true;
    for (int attempt = 0; attempt < kAttempts && shrank; ++attempt) {
        contents = ReadContentsOnce(descriptor, shrank);
    }
    return contents;
}

bool WriteAll(int descriptor, std::string_view data, off_t offset) {
    while (!data.empty()) {
        const ssize_t count = pwrite(descriptor, data.data(), data.size(), offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
        offset += count;
    }
    return true;
}

}  // namespace corvil
