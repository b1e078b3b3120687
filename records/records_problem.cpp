// What went wrong with the records database, in the player's words.
#include "records/records_problem.h"

#include "records/sqlite_library.h"

namespace corvil::records {

std::string Reason(int code) {
    switch (code & 0xff) {
        case SQLITE_CANTOPEN:
            return "ファイルを開けません";
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return "ファイルが壊れています";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "ほかのコピーが使用中です";
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return "ファイルに書き込めません";
        case SQLITE_FULL:
            return "ディスクがいっぱいです";
        case SQLITE_IOERR:
            return "読み書きに失敗しました";
        default:
            // SQLite's own words are English: the player gets its number, to look up or report.
            return "データベースの誤り (" + std::to_string(code) + ")";
    }
}

std::string Problem(std::string_view reason, const std::filesystem::path& path) {
    return std::string(reason) + ": " + path.string();
}

}  // namespace corvil::records
