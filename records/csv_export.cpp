// Interface only for now; the export follows.
#include "records/csv_export.h"

namespace corvil::records {

std::string AttacksAsCsv(const std::vector<AttackRecord>&) { return {}; }

}  // namespace corvil::records
