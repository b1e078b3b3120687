// Where the records database lives.
#include "records/records_location.h"

#include <optional>

#include "settings/user_directories.h"

namespace corvil::records {

namespace fs = std::filesystem;

fs::path RecordsFileFor(const fs::path& settingsFile) {
    if (settingsFile.empty()) {
        return {};
    }
    return settingsFile.parent_path() / (settingsFile.stem().string() + ".records.sqlite");
}

fs::path GameRecordsFile(const fs::path& settingsFile, const fs::path& executable) {
    if (settingsFile.empty() || settingsFile.parent_path() == executable.parent_path()) {
        return RecordsFileFor(settingsFile);
    }
    const std::optional<fs::path> data = UserDirectory("XDG_DATA_HOME", ".local/share");
    if (!data) {
        return {};
    }
    return RecordsFileFor(*data / "corvil" / settingsFile.filename());
}

}  // namespace corvil::records
