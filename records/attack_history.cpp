// The history of time attacks as the records window holds it: a few bytes an attack, so that a
// player's millions fit, kept in the order the attacks were stored.
#include "records/attack_history.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <string_view>

namespace corvil::records {

namespace {

constexpr std::int64_t kOddStart = std::numeric_limits<std::int64_t>::min();

// The seconds of a start written as this game writes it, "2026-12-20T13:45:07Z", or nothing
// for any other text, which is then kept as it stands.
std::optional<std::int64_t> SecondsOf(std::string_view startedUtc) {
    using namespace std::chrono;
    constexpr std::string_view kForm = "0000-00-00T00:00:00Z";
    if (startedUtc.size() != kForm.size()) {
        return std::nullopt;
    }
    for (std::size_t k = 0; k < kForm.size(); ++k) {
        const bool digit = startedUtc[k] >= '0' && startedUtc[k] <= '9';
        if (kForm[k] == '0' ? !digit : startedUtc[k] != kForm[k]) {
            return std::nullopt;
        }
    }
    const auto number = [&startedUtc](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t k = at; k < at + digits; ++k) {
            value = value * 10 + (startedUtc[k] - '0');
        }
        return value;
    };
    const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                              day{static_cast<unsigned>(number(8, 2))}};
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const sys_seconds moment = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
    return moment.time_since_epoch().count();
}

// The texts of an attack, each after its length in four bytes: a text of a damaged file may hold
// any byte.
void AppendText(std::string& texts, std::string_view text) {
    const auto length = static_cast<std::uint32_t>(
        std::min<std::size_t>(text.size(), std::numeric_limits<std::uint32_t>::max()));
    for (int shift = 0; shift < 32; shift += 8) {
        texts += static_cast<char>((length >> shift) & 0xffu);
    }
    texts.append(text.substr(0, length));
}

// The text at `at`, which then stands after it.
std::string_view TextAt(const std::string& texts, std::size_t& at) {
    std::uint32_t length = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        length |= std::uint32_t{static_cast<unsigned char>(texts[at++])} << shift;
    }
    const std::string_view text = std::string_view(texts).substr(at, length);
    at += length;
    return text;
}

}  // namespace

void AttackHistory::clear() {
    attacks_.clear();
    attacks_.shrink_to_fit();
    oddStarts_.clear();
    texts_.clear();
    texts_.shrink_to_fit();
    daily_.clear();
    daily_.shrink_to_fit();
    resultDates_.clear();
    wonTotals_.clear();
    wonTotals_.shrink_to_fit();
    sortedWon_.clear();
    sortedWon_.shrink_to_fit();
    sorted_ = false;
    sumOfWon_ = 0;
}

void AttackHistory::reserve(std::size_t count) {
    attacks_.reserve(count);
}

void AttackHistory::Append(const AttackRecord& attack) {
    CompactAttack& kept = attacks_.emplace_back();
    kept.id = attack.id;
    if (const std::optional<std::int64_t> seconds = SecondsOf(attack.startedUtc)) {
        kept.startedSeconds = *seconds;
    } else {
        kept.startedSeconds = kOddStart;
        oddStarts_.emplace(attacks_.size() - 1, attack.startedUtc);
    }
    kept.totalTenths = attack.totalTenths;
    for (const std::int32_t split : attack.splitTenths) {
        if (kept.splitCount == kMostSplits) {
            break;
        }
        kept.splitTenths[kept.splitCount++] = split;
    }
    kept.outcome = attack.outcome;
    kept.kind = attack.kind;
    kept.textsAt = texts_.size();
    AppendText(texts_, attack.localDate);
    // As many codes as the database keeps.
    const std::size_t codes = std::min<std::size_t>(attack.puzzleCodes.size(), kAttackAnswers);
    texts_ += static_cast<char>(codes);
    for (std::size_t code = 0; code < codes; ++code) {
        AppendText(texts_, attack.puzzleCodes[code]);
    }
    if (attack.kind == AttackKind::Daily) {
        daily_.push_back(attacks_.size() - 1);
        // Held in the order stored, the first of a date is its day's result.
        kept.replay = !resultDates_.insert(attack.localDate).second;
    }
    if (attack.outcome == AttackOutcome::Won) {
        wonTotals_.push_back(attack.totalTenths);
        sumOfWon_ += attack.totalTenths;
        // Read oldest first, most attacks are slower than the best: the sorted list is made
        // once, when it is first asked for, and kept in order from then on.
        if (sorted_) {
            sortedWon_.insert(
                std::upper_bound(sortedWon_.begin(), sortedWon_.end(), attack.totalTenths),
                attack.totalTenths);
        }
    }
}

std::string AttackHistory::StartedUtc(std::size_t index) const {
    const CompactAttack& attack = attacks_[index];
    if (attack.startedSeconds == kOddStart) {
        return oddStarts_.at(index);
    }
    return UtcTimestamp(
        std::chrono::system_clock::time_point(std::chrono::seconds(attack.startedSeconds)));
}

std::string AttackHistory::LocalDate(std::size_t index) const {
    std::size_t at = attacks_[index].textsAt;
    return std::string(TextAt(texts_, at));
}

std::vector<AttackRecord> AttackHistory::DailyAttacks() const {
    std::vector<AttackRecord> daily;
    daily.reserve(daily_.size());
    for (const std::size_t index : daily_) {
        daily.push_back(Record(index));
    }
    return daily;
}

AttackRecord AttackHistory::Record(std::size_t index) const {
    const CompactAttack& attack = attacks_[index];
    AttackRecord record;
    record.id = attack.id;
    record.startedUtc = StartedUtc(index);
    record.outcome = attack.outcome;
    record.totalTenths = attack.totalTenths;
    record.splitTenths.assign(attack.splitTenths.begin(),
                              attack.splitTenths.begin() + attack.splitCount);
    record.kind = attack.kind;
    std::size_t at = attack.textsAt;
    record.localDate = TextAt(texts_, at);
    const auto codes = static_cast<std::size_t>(static_cast<unsigned char>(texts_[at++]));
    for (std::size_t code = 0; code < codes; ++code) {
        record.puzzleCodes.emplace_back(TextAt(texts_, at));
    }
    return record;
}

AttackSummary AttackHistory::Summary() const {
    if (!sorted_) {
        sortedWon_ = wonTotals_;
        std::sort(sortedWon_.begin(), sortedWon_.end());
        sorted_ = true;
    }
    return SummarizeSorted(static_cast<int>(attacks_.size()), wonTotals_, sortedWon_, sumOfWon_);
}

std::vector<ChartBar> AttackHistory::ChartBars() const {
    std::vector<ChartBar> bars;
    // Room for the attacks of a long session, so that one more rarely moves them all.
    bars.reserve(wonTotals_.size() + wonTotals_.size() / 16 + 64);
    for (std::size_t index = 0; index < attacks_.size(); ++index) {
        if (attacks_[index].outcome == AttackOutcome::Won) {
            bars.push_back(BarOf(
                index, bars.empty() ? std::nullopt : std::optional(bars.back().bestSoFarTenths)));
        }
    }
    return bars;
}

ChartBar AttackHistory::BarOf(std::size_t index, std::optional<std::int32_t> bestBefore) const {
    const CompactAttack& attack = attacks_[index];
    return {attack.totalTenths,
            std::min(bestBefore.value_or(attack.totalTenths), attack.totalTenths),
            attack.splitTenths, attack.splitCount, static_cast<std::int32_t>(index + 1)};
}

}  // namespace corvil::records
