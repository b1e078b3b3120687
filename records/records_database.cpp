// Interface only for now; the SQLite work follows.
#include "records/records_database.h"

namespace corvil::records {

RecordsDatabase RecordsDatabase::Open(const std::filesystem::path&) { return RecordsDatabase(); }
RecordsDatabase::RecordsDatabase(RecordsDatabase&& other) noexcept { *this = std::move(other); }
RecordsDatabase& RecordsDatabase::operator=(RecordsDatabase&& other) noexcept {
    std::swap(connection_, other.connection_);
    std::swap(state_, other.state_);
    std::swap(problem_, other.problem_);
    return *this;
}
RecordsDatabase::~RecordsDatabase() = default;
RecordsState RecordsDatabase::state() const { return state_; }
const std::string& RecordsDatabase::problem() const { return problem_; }
bool RecordsDatabase::Add(const AttackRecord&) { return false; }
std::optional<std::vector<AttackRecord>> RecordsDatabase::All() const { return std::nullopt; }
bool RecordsDatabase::Clear() { return false; }
std::filesystem::path RecordsFileFor(const std::filesystem::path& settingsFile) {
    return settingsFile;
}

}  // namespace corvil::records
