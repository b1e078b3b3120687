// The checks of a file at the history's path, made before anything is written to it: whose it is,
// whether it is whole, whether this process may write it.
#include "records/history_file_checks.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <system_error>

#include "records/schema_migrations.h"
#include "records/sqlite_library.h"

namespace corvil::records {

namespace fs = std::filesystem;

namespace {

// The value of a PRAGMA that gives one integer, or nothing with SQLite's error code.
std::optional<std::int64_t> PragmaInteger(const Connection& connection, const char* sql,
                                          int& code) {
    Statement statement(connection, sql, code);
    if (!statement) {
        return std::nullopt;
    }
    code = statement.Step();
    if (code != SQLITE_ROW) {
        return std::nullopt;
    }
    code = SQLITE_OK;
    return statement.Integer(0);
}

}  // namespace

std::optional<FileContents> ContentsOf(const Connection& connection, int& code) {
    const std::optional<std::int64_t> application =
        PragmaInteger(connection, "PRAGMA application_id", code);
    if (!application) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> version =
        PragmaInteger(connection, "PRAGMA user_version", code);
    if (!version) {
        return std::nullopt;
    }
    Statement schema(connection, "SELECT type, name, tbl_name, sql FROM sqlite_master", code);
    if (!schema) {
        return std::nullopt;
    }
    int objects = 0;
    bool onlyAttacks = true;
    while ((code = schema.Step()) == SQLITE_ROW) {
        ++objects;
        onlyAttacks = onlyAttacks && schema.TextView(0) == "table" &&
                      schema.TextView(1) == "attacks" && schema.TextView(2) == "attacks" &&
                      schema.TextView(3) == kCreateAttacksSql;
    }
    if (code != SQLITE_DONE) {
        return std::nullopt;
    }
    code = SQLITE_OK;
    FileContents contents;
    contents.version = static_cast<int>(*version);
    if (*application == kApplicationId) {
        contents.holder = Holder::ThisGame;
        contents.marked = true;
    } else if (*application != 0) {
        contents.holder = Holder::AnotherProgram;
    } else if (objects == 0 && *version == 0) {
        contents.holder = Holder::Nothing;
    } else if (objects == 1 && onlyAttacks && *version == kLastUnmarkedVersion) {
        contents.holder = Holder::ThisGame;
    } else {
        contents.holder = Holder::AnotherProgram;
    }
    return contents;
}

bool CutShort(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 100> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return false;  // shorter than a header, which SQLite refuses itself
    }
    const auto number = [&header](std::size_t at, std::size_t bytes) {
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < bytes; ++k) {
            value = value << 8 | header[at + k];
        }
        return value;
    };
    constexpr std::string_view kMagic{"SQLite format 3\0", 16};
    if (std::string_view(reinterpret_cast<const char*>(header.data()), kMagic.size()) != kMagic) {
        return false;
    }
    // The page count holds only when the write that set it also set "version valid for".
    if (number(24, 4) != number(92, 4)) {
        return false;
    }
    const std::uint64_t pageSize = number(16, 2) == 1 ? 65536 : number(16, 2);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return !error && size < number(28, 4) * pageSize;
}

bool FolderWritable(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return access(folder.c_str(), W_OK) == 0;
}

bool Writable(const fs::path& file) {
    return access(file.c_str(), W_OK) == 0 && FolderWritable(file);
}

}  // namespace corvil::records
