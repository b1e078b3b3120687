// The queries of the attacks table: the SQL of each, and how an attack is bound into a row and
// read out of one.
#include "records/attack_queries.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace corvil::records {

namespace {

// How the file stores an outcome: words that a reader of the file with other tools understands.
std::string_view StoredOutcome(AttackOutcome outcome) {
    switch (outcome) {
        case AttackOutcome::Won:
            return "won";
        case AttackOutcome::TimeUp:
            return "time up";
        case AttackOutcome::Abandoned:
            break;
    }
    return "abandoned";
}

std::optional<AttackOutcome> OutcomeStored(std::string_view stored) {
    for (AttackOutcome outcome :
         {AttackOutcome::Won, AttackOutcome::TimeUp, AttackOutcome::Abandoned}) {
        if (stored == StoredOutcome(outcome)) {
            return outcome;
        }
    }
    return std::nullopt;
}

}  // namespace

void BindAttack(Statement& insert, const AttackRecord& record) {
    insert.Bind(1, record.startedUtc);
    insert.Bind(2, StoredOutcome(record.outcome));
    insert.Bind(3, std::int64_t{record.totalTenths});
    for (int split = 0; split < kMostSplits; ++split) {
        if (static_cast<std::size_t>(split) < record.splitTenths.size()) {
            insert.Bind(4 + split, std::int64_t{record.splitTenths[split]});
        } else {
            insert.BindNull(4 + split);
        }
    }
}

bool ReadAttack(const Statement& select, AttackRecord& attack) {
    const std::optional<AttackOutcome> outcome = OutcomeStored(select.TextView(2));
    if (!outcome) {
        return false;
    }
    attack.id = select.Integer(0);
    attack.startedUtc.assign(select.TextView(1));
    attack.outcome = *outcome;
    attack.totalTenths = static_cast<std::int32_t>(select.Integer(3));
    attack.splitTenths.clear();
    for (int split = 0; split < kMostSplits; ++split) {
        const std::optional<std::int64_t> tenths = select.OptionalInteger(4 + split);
        if (!tenths) {
            break;
        }
        attack.splitTenths.push_back(static_cast<std::int32_t>(*tenths));
    }
    return true;
}

}  // namespace corvil::records
