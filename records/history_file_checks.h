// The checks of a file at the history's path, made before anything is written to it: whose it is,
// whether it is whole, whether this process may write it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "records/sqlite_connection.h"

namespace corvil::records {

// What a file holds, judged by reading alone: nothing yet, this game's history (of a version) or
// anything else.
enum class Holder { Nothing, ThisGame, AnotherProgram };
struct FileContents {
    Holder holder = Holder::Nothing;
    int version = 0;
    bool marked = false;  // carries this game's application id
};

// What the file open on `connection` holds; nothing, with SQLite's error in `code`, when it
// cannot be read.
std::optional<FileContents> ContentsOf(const Connection& connection, int& code);

// What shows that a file is being written, or was left in the middle of a write: the file's
// identity, size and times, and whether SQLite's log beside it holds pages.
struct FileMark {
    std::uintmax_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
    bool logHoldsPages = false;
    friend bool operator==(const FileMark&, const FileMark&) = default;
};

// The mark of `file` now; nothing when it cannot be looked at.
std::optional<FileMark> MarkOf(const std::filesystem::path& file);

// Whether the header says the file holds more pages than it has: a file cut short, in which
// SQLite would find the rows of the pages that are left and store beside them. Judged only on a
// file at rest, with no log beside it that holds pages and unchanged while it is judged: while a
// copy writes its log back into the file, the header's new page count lands before the file
// grows, and a file that a kill left so is made whole by SQLite from its log.
bool CutShort(const std::filesystem::path& file);

// Whether this process may make files beside `file`: SQLite's log and its shared memory.
bool FolderWritable(const std::filesystem::path& file);

// Whether this process may write the file and make its log beside it.
bool Writable(const std::filesystem::path& file);

}  // namespace corvil::records
