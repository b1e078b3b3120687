// The settings file's bytes through an open descriptor: its whole contents read, bytes written.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace corvil {

// Larger files are neither read nor written: no settings file grows to this by itself.
constexpr off_t kLargestFile = 64 * 1024 * 1024;

// The whole contents of an open regular file, or nothing when it is something else, too large
// or unreadable. A rewrite in place ends by cutting the file short, and a read that met that cut
// may hold a head only half rewritten: it is read again.
std::optional<std::string> ReadContents(int descriptor);

// Writes every byte of `data` at `offset`, going on after a write that took part of them.
bool WriteAll(int descriptor, std::string_view data, off_t offset);

}  // namespace corvil
