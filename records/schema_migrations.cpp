// The records database's schema and the steps that bring a file of any older version up to it.
#include "records/schema_migrations.h"

#include <optional>
#include <string>

#include "records/history_file_checks.h"
#include "records/sqlite_library.h"

namespace corvil::records {

int Migrate(const Connection& connection, bool& foreign) {
    int code = connection.Execute("BEGIN IMMEDIATE");
    if (code != SQLITE_OK) {
        return code;
    }
    const std::optional<FileContents> contents = ContentsOf(connection, code);
    foreign = contents && contents->holder == Holder::AnotherProgram;
    if (contents && !foreign) {
        // A newer copy may have written the file in between: then it is no longer this one's.
        if (contents->version > kSchemaVersion) {
            code = SQLITE_READONLY;
        }
        for (int step = contents->version; code == SQLITE_OK && step < kSchemaVersion; ++step) {
            code = connection.Execute(std::string(kMigrations[step]).c_str());
        }
        if (code == SQLITE_OK) {
            code = connection.Execute(
                ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        }
        if (code == SQLITE_OK) {
            code = connection.Execute(
                ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
        }
    }
    if (code == SQLITE_OK && !foreign) {
        code = connection.Execute("COMMIT");
    }
    if (code != SQLITE_OK || foreign) {
        connection.Execute("ROLLBACK");
    }
    return code;
}

}  // namespace corvil::records
