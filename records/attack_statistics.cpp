// Interface only for now; the figures follow.
#include "records/attack_statistics.h"

namespace corvil::records {

AttackSummary Summarize(const std::vector<AttackRecord>&) { return {}; }
std::vector<ChartPoint> ChartSeries(const std::vector<AttackRecord>&) { return {}; }

}  // namespace corvil::records
