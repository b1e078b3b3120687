// A helper the settings tests run as a separate process: as another user, many at once, or to kill.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "settings/settings_file.h"
#include "settings/settings_paths.h"

namespace {

int Usage() {
    std::cerr << "usage: corvil_settings_helper read FILE SECTION KEY\n"
                 "       corvil_settings_helper write FILE SECTION KEY VALUE [SIZE_LIMIT]\n"
                 "       corvil_settings_helper where EXECUTABLE\n"
                 "       corvil_settings_helper get SECTION KEY [EXECUTABLE]\n"
                 "       corvil_settings_helper set SECTION KEY VALUE [EXECUTABLE]\n"
                 "       corvil_settings_helper keys FILE SECTION PREFIX COUNT\n"
                 "       corvil_settings_helper churn FILE SECTION KEY\n"
                 "       corvil_settings_helper swing FILE SECTION KEY\n"
                 "       corvil_settings_helper sway FILE SECTION KEY\n"
                 "       corvil_settings_helper reads FILE COUNT\n"
                 "       corvil_settings_helper lower FILE KEY FIRST STEP COUNT\n"
                 "       corvil_settings_helper place FILE\n"
                 "       corvil_settings_helper starved FILE SECTION KEY\n";
    return 2;
}

// Makes every write past `bytes` fail as a full disk would.
void LimitFileSize(const std::string& bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{std::stoul(bytes), std::stoul(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return Usage();
    }
    const std::string& mode = args[0];
    if (mode == "read" && args.size() == 4) {
        std::cout << corvil::ReadIniString(args[1], args[2], args[3]);
    } else if (mode == "write" && (args.size() == 5 || args.size() == 6)) {
        if (args.size() == 6) {
            LimitFileSize(args[5]);
        }
        corvil::WriteIniString(args[1], args[2], args[3], args[4]);
    } else if (mode == "where" && args.size() == 2) {
        std::cout << corvil::SettingsFileFor(args[1]).string();
    } else if (mode == "get" && args.size() == 3) {
        std::cout << corvil::GetIniString(args[1], args[2]);
    } else if (mode == "get" && args.size() == 4) {
        std::cout << corvil::GetIniString(args[1], args[2], args[3]);
    } else if (mode == "set" && args.size() == 4) {
        corvil::SetIniString(args[1], args[2], args[3]);
    } else if (mode == "set" && args.size() == 5) {
        corvil::SetIniString(args[1], args[2], args[3], args[4]);
    } else if (mode == "keys" && args.size() == 5) {
        // Waits until the test closes our input, so that all writers start together.
        std::string ignored(std::istreambuf_iterator<char>(std::cin), {});
        const int count = std::stoi(args[4]);
        for (int index = 0; index < count; ++index) {
            corvil::WriteIniString(args[1], args[2], args[3] + std::to_string(index),
                                   std::to_string(index));
            corvil::WriteIniString(args[1], args[2], "LAST", args[3]);
        }
    } else if (mode == "lower" && args.size() == 6) {
        // Waits until the test closes our input, then lowers KEY of [Data] through COUNT values,
        // FIRST and then STEP less each time, as won attacks store best times: each where it is
        // below the value held within the same write. Prints "worse" whenever the file holds a
        // value above one that it held before, which a write from a stale reading leaves.
        std::string ignored(std::istreambuf_iterator<char>(std::cin), {});
        long lowest = std::numeric_limits<long>::max();
        for (long index = 0; index < std::stol(args[5]); ++index) {
            const long value = std::stol(args[3]) - index * std::stol(args[4]);
            const corvil::IniUpdated updated = corvil::UpdateIniString(
                args[1], "Data", args[2], "", [value](const std::string& held) {
                    return held.empty() || value < std::stol(held)
                               ? std::optional(std::to_string(value))
                               : std::nullopt;
                });
            if (!updated.held || !updated.saved) {
                std::cout << "unsaved" << std::endl;
                continue;
            }
            if (!updated.held->empty()) {
                const long held = std::stol(*updated.held);
                if (held > lowest) {
                    std::cout << "worse" << std::endl;
                }
                lowest = std::min(lowest, held);
            }
            lowest = std::min(lowest, value);
        }
    } else if (mode == "starved" && args.size() == 4) {
        // As "read" and "write", with barely more memory than the process holds already, so that
        // a large file cannot be read: prints what the read gives and whether the write stored.
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t bytes =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        const rlimit limit{bytes + (8 << 20), bytes + (8 << 20)};
        setrlimit(RLIMIT_AS, &limit);
        std::cout << "read '" << corvil::ReadIniString(args[1], args[2], args[3]) << "'\n";
        std::cout << "stored " << corvil::WriteIniString(args[1], args[2], args[3], "1") << "\n";
    } else if (mode == "place" && args.size() == 2) {
        // Saves a window's place, XPOS and YPOS of [Data] both the same number, one higher at
        // each save, until killed, telling the test once the first save is done.
        for (long value = 1;; ++value) {
            const std::string text = std::to_string(value);
            corvil::WriteIniStrings(args[1], "Data", {{"XPOS", text}, {"YPOS", text}});
            if (value == 1) {
                std::cout << "ready" << std::endl;
            }
        }
    } else if (mode == "churn" && args.size() == 4) {
        // Writes until killed, telling the test once the first write is done.
        for (long value = 1;; ++value) {
            corvil::WriteIniString(args[1], args[2], args[3], std::to_string(value));
            if (value == 1) {
                std::cout << "ready" << std::endl;
            }
        }
    } else if (mode == "swing" && args.size() == 4) {
        // For each byte of input, writes a long value and a short one by turns, so that each
        // write moves all the text after the key, and tells the test when it is done.
        char ignored = 0;
        for (long turn = 0; std::cin.get(ignored); ++turn) {
            corvil::WriteIniString(args[1], args[2], args[3], turn % 2 == 0 ? "1000000" : "1");
            std::cout << '.' << std::flush;
        }
    } else if (mode == "sway" && args.size() == 4) {
        // As "swing", but one write after another until killed, telling the test once the first
        // is done: a writer that takes the lock again as soon as it lets it go.
        for (long turn = 0;; ++turn) {
            corvil::WriteIniString(args[1], args[2], args[3], turn % 2 == 0 ? "1000000" : "1");
            if (turn == 0) {
                std::cout << "ready" << std::endl;
            }
        }
    } else if (mode == "reads" && args.size() == 3) {
        // Reads the file COUNT times, at moments drawn from a fixed seed, and prints for each
        // read the size of the text it gave (-1 for nothing) and how long it took, in ms.
        std::mt19937 random(1);
        std::uniform_int_distribution<int> delay_us(0, 20000);
        for (int read = 0; read < std::stoi(args[2]); ++read) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
            const auto started = std::chrono::steady_clock::now();
            const std::optional<std::string> text = corvil::ReadSettingsText(args[1]);
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - started);
            std::cout << (text ? static_cast<long>(text->size()) : -1L) << ' ' << took.count()
                      << std::endl;
        }
    } else {
        return Usage();
    }
    return 0;
}
