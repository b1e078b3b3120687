// Fills a records database with made-up time attacks, the same ones for the same seed: for the
// screenshot of the records window and for its benchmark.
//
// Usage: corvil_fill_records DATABASE COUNT [SEED]
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "records/attack_record.h"
#include "records/records_database.h"

int main(int argc, char** argv) {
    using namespace corvil::records;
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: corvil_fill_records DATABASE COUNT [SEED]\n";
        return 2;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    const unsigned long seed = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 1;
    RecordsDatabase database = RecordsDatabase::Open(argv[1]);
    if (database.state() != RecordsState::Ready) {
        std::cerr << "corvil_fill_records: " << database.problem() << "\n";
        return 1;
    }
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    // A player who gets faster: each puzzle takes 4 to 20 s at first and 2 to 8 s in the end.
    const auto puzzleTenths = [&](double progress) {
        const double slowest = 200 - 120 * progress;
        const double fastest = 40 - 20 * progress;
        return static_cast<std::int32_t>(
            std::uniform_real_distribution<double>(fastest, slowest)(random));
    };
    std::chrono::system_clock::time_point started =
        std::chrono::sys_days{std::chrono::year{2026} / 11 / 1} + std::chrono::hours{9};
    for (long n = 0; n < count; ++n) {
        const double progress =
            count > 1 ? static_cast<double>(n) / static_cast<double>(count - 1) : 1;
        AttackRecord attack;
        attack.startedUtc = UtcTimestamp(started);
        const int roll = std::uniform_int_distribution<int>(0, 19)(random);
        const int answered = roll == 0 ? 1 : roll == 1 ? 2 : 3;  // one in ten left unfinished
        std::int32_t clock = 0;
        for (int answer = 0; answer < answered; ++answer) {
            clock += puzzleTenths(progress);
            attack.splitTenths.push_back(clock);
        }
        if (answered == 3) {
            attack.outcome = AttackOutcome::Won;
            attack.totalTenths = clock;
        } else {
            attack.outcome = roll == 0 ? AttackOutcome::TimeUp : AttackOutcome::Abandoned;
            attack.totalTenths = roll == 0 ? 10000 : clock + puzzleTenths(progress) / 2;
        }
        if (!database.Add(attack)) {
            std::cerr << "corvil_fill_records: " << database.problem() << "\n";
            return 1;
        }
        started += std::chrono::minutes{37 + 53 * (n % 5)};
    }
    return 0;
}
