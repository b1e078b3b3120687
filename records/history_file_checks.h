// The checks of a file at the history's path, made before anything is written to it: whose it is,
// whether it is whole, whether this process may write it.
#pragma once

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

// Whether the header says the file holds more pages than it has: a file cut short, in which
// SQLite would find the rows of the pages that are left and store beside them.
bool CutShort(const std::filesystem::path& file);

// Whether this process may make files beside `file`: SQLite's log and its shared memory.
bool FolderWritable(const std::filesystem::path& file);

// Whether this process may write the file and make its log beside it.
bool Writable(const std::filesystem::path& file);

}  // namespace corvil::records
