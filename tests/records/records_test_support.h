// Shared pieces of the records tests: the attacks that the helper stores, known in advance so
// that a test can tell a whole one from a torn one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/attack_record.h"

namespace corvil::records_test {

// The `index`-th attack that writer `writer` stores: every field follows from the two numbers.
inline records::AttackRecord ExpectedAttack(int writer, int index) {
    using namespace std::chrono;
    records::AttackRecord attack;
    const sys_seconds start = sys_days(year{2026} / 12 / 20) + seconds(writer * 100000 + index);
    attack.startedUtc = records::UtcTimestamp(start);
    attack.outcome = static_cast<records::AttackOutcome>(index % 3);
    attack.totalTenths = writer * 1000000 + index;
    for (int split = 0; split < index % 4; ++split) {
        attack.splitTenths.push_back(attack.totalTenths - 3 + split);
    }
    return attack;
}

// The text that the helper exports to a file: numbered lines of `bytes` bytes in all, so that a
// file cut anywhere differs from it.
inline std::string ExportText(std::size_t bytes) {
    std::string text;
    for (int line = 0; text.size() < bytes; ++line) {
        text += "row " + std::to_string(line) + ",new\r\n";
    }
    text.resize(bytes);
    return text;
}

}  // namespace corvil::records_test
