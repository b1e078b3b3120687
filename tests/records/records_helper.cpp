// A second process for the records tests: stores attacks, or opens a file and says what it
// found, as another copy of the game would.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "records/attack_store.h"
#include "records/records_database.h"
#include "tests/records/records_test_support.h"

namespace {

using corvil::records::RecordsDatabase;
using corvil::records::RecordsState;

const char* StateName(RecordsState state) {
    switch (state) {
        case RecordsState::Ready:
            return "ready";
        case RecordsState::ReadOnlyNewerSchema:
            return "newer";
        case RecordsState::Unavailable:
            break;
    }
    return "unavailable";
}

// Waits until the test closes this process's input, so that several start at once.
void AwaitStart() {
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

// How long the library waits for another copy before it gives up on a store.
constexpr auto kBusyTimeout = std::chrono::milliseconds(250);
// Tries at the end for what still waits, as a copy would at its later chances.
constexpr int kLastTries = 400;

// Stores attacks 0 to count - 1 of `writer` as the game does, through the store that keeps what
// the database cannot take yet, printing each index once it is committed. A try that gives up
// sooner than the busy timeout is a fault: the lock was not waited for.
int Add(const std::string& file, int writer, int count) {
    AwaitStart();
    corvil::records::AttackStore store([&file] { return std::filesystem::path(file); });
    int committed = 0;
    const auto report = [&](int ended) {
        for (const int stored = ended - static_cast<int>(store.waiting()); committed < stored;
             ++committed) {
            // Written straight through, so that a kill loses no line of a committed attack.
            const std::string line = std::to_string(committed) + "\n";
            if (write(STDOUT_FILENO, line.data(), line.size()) !=
                static_cast<ssize_t>(line.size())) {
                return false;
            }
        }
        return true;
    };
    const auto gaveUpSoon = [&](auto started) {
        if (std::chrono::steady_clock::now() - started >= kBusyTimeout) {
            return false;
        }
        std::cout << "gave up without waiting at " << committed << std::endl;
        return true;
    };
    for (int index = 0; index < count; ++index) {
        const auto started = std::chrono::steady_clock::now();
        if (!store.Store(corvil::records_test::ExpectedAttack(writer, index)) &&
            gaveUpSoon(started)) {
            return 1;
        }
        if (!report(index + 1)) {
            return 1;
        }
    }
    for (int attempt = 0; attempt < kLastTries && store.waiting() > 0; ++attempt) {
        const auto started = std::chrono::steady_clock::now();
        if (!store.StoreWaiting() && gaveUpSoon(started)) {
            return 1;
        }
    }
    if (!report(count)) {
        return 1;
    }
    if (store.waiting() > 0) {
        std::cout << "failed at " << committed << ": " << store.database().problem() << std::endl;
        return 1;
    }
    return 0;
}

// Opens `file`, tries to store one attack and to read them all, and reports each result.
int Probe(const std::string& file) {
    RecordsDatabase database = RecordsDatabase::Open(file);
    std::cout << "opened " << StateName(database.state()) << "\n";
    const bool added = database.Add(corvil::records_test::ExpectedAttack(9, 0));
    std::cout << "add " << (added ? "stored" : "refused") << "\n";
    const auto all = database.All();
    std::cout << "read " << (all ? std::to_string(all->size()) : "failed") << "\n";
    if (all) {
        std::cout << "ordinary "
                  << std::count_if(all->begin(), all->end(),
                                   [](const corvil::records::AttackRecord& attack) {
                                       return attack.kind == corvil::AttackKind::Ordinary;
                                   })
                  << "\n";
    }
    const auto daily = database.Daily();
    std::cout << "daily " << (daily ? std::to_string(daily->size()) : "failed") << "\n";
    std::cout << "state " << StateName(database.state()) << "\n";
    std::cout << "problem " << database.problem() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "add" && argc == 5) {
        return Add(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
    }
    if (mode == "probe" && argc == 3) {
        return Probe(argv[2]);
    }
    // The shared runner of unprivileged helpers proves that permissions hold by asking for a
    // file in a folder closed to it: "write FILE …" makes FILE, as the settings helper would.
    if (mode == "write" && argc >= 3) {
        std::FILE* made = std::fopen(argv[2], "w");
        return made != nullptr && std::fclose(made) == 0 ? 0 : 1;
    }
    std::cerr << "usage: records_helper add FILE WRITER COUNT | probe FILE | write FILE\n";
    return 2;
}
