// A second process for the records tests: stores attacks, or opens a file and says what it
// found, as another copy of the game would.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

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

// Stores attacks 0 to count - 1 of `writer`, printing each index once it is committed.
int Add(const std::string& file, int writer, int count) {
    AwaitStart();
    RecordsDatabase database = RecordsDatabase::Open(file);
    for (int index = 0; index < count; ++index) {
        if (!database.Add(corvil::records_test::ExpectedAttack(writer, index))) {
            std::cout << "failed at " << index << ": " << database.problem() << std::endl;
            return 1;
        }
        // Written straight through, so that a kill loses no line of a committed attack.
        const std::string line = std::to_string(index) + "\n";
        if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return 1;
        }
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
