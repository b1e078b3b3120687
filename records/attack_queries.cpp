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

// How the file stores a kind.
std::string_view StoredKind(AttackKind kind) {
    return kind == AttackKind::Daily ? "daily" : "ordinary";
}

std::optional<AttackKind> KindStored(std::string_view stored) {
    for (AttackKind kind : {AttackKind::Ordinary, AttackKind::Daily}) {
        if (stored == StoredKind(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

constexpr int kCodeColumn =
    9;  // the first code's column in a select, and its parameter in the insert

}  // namespace

std::string SelectSql(Selection selection, int version) {
    const bool kept = version >= 2;
    std::string sql =
        "SELECT id, started_utc, outcome, total_tenths, split1_tenths, split2_tenths,"
        " split3_tenths, ";
    sql += kept ? "kind, local_date, code1, code2, code3" : "'ordinary', '', NULL, NULL, NULL";
    sql += " FROM attacks";
    switch (selection) {
        case Selection::NewestFirst:
            sql += " ORDER BY id DESC";
            break;
        case Selection::OldestFirst:
            sql += " ORDER BY id";
            break;
        case Selection::Daily:
            // The very term of the index of daily attacks, which SQLite then reads alone.
            sql += kept ? " WHERE kind = 'daily' ORDER BY id" : " WHERE 0";
            break;
    }
    return sql;
}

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
    insert.Bind(7, StoredKind(record.kind));
    insert.Bind(8, record.localDate);
    for (std::size_t code = 0; code < static_cast<std::size_t>(kAttackAnswers); ++code) {
        const int parameter = kCodeColumn + static_cast<int>(code);
        if (code < record.puzzleCodes.size()) {
            insert.Bind(parameter, record.puzzleCodes[code]);
        } else {
            insert.BindNull(parameter);
        }
    }
}

bool ReadAttack(const Statement& select, AttackRecord& attack) {
    const std::optional<AttackOutcome> outcome = OutcomeStored(select.TextView(2));
    const std::optional<AttackKind> kind = KindStored(select.TextView(7));
    if (!outcome || !kind) {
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
    attack.kind = *kind;
    attack.localDate.assign(select.TextView(8));
    attack.puzzleCodes.clear();
    for (int code = 0; code < kAttackAnswers; ++code) {
        // A code missing ends the list, as a split does: the puzzles were dealt in order.
        if (select.IsNull(kCodeColumn + code)) {
            break;
        }
        attack.puzzleCodes.emplace_back(select.TextView(kCodeColumn + code));
    }
    return true;
}

}  // namespace corvil::records
