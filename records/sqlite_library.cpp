// Loads libsqlite3 on first use and finds the functions the records call.
#include "records/sqlite_library.h"

#include <dlfcn.h>

namespace corvil::records {

std::unique_ptr<const SqliteLibrary> LoadSqliteLibrary(const char* file) {
    // Never closed once complete: a connection may be open until the very end of the run.
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return nullptr;
    }
    auto functions = std::make_unique<SqliteLibrary>();
    bool complete = true;
#define CORVIL_SQLITE_FIND(name)                                                  \
    functions->name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    complete = complete && functions->name != nullptr;
    CORVIL_SQLITE_FUNCTIONS(CORVIL_SQLITE_FIND)
#undef CORVIL_SQLITE_FIND
    if (!complete) {
        dlclose(library);
        return nullptr;
    }
    return functions;
}

const char* SqliteLibraryFile() {
    return CORVIL_SQLITE_LIBRARY;
}

const SqliteLibrary* Sqlite() {
    static const std::unique_ptr<const SqliteLibrary> library =
        LoadSqliteLibrary(SqliteLibraryFile());
    return library.get();
}

}  // namespace corvil::records
