// A second process for the records tests: stores attacks, or opens a file and says what it
// found, as another copy of the game would.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "records/attack_store.h"
#include "records/records_database.h"
#include "records/sqlite_library.h"
#include "records/whole_file.h"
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

// Reads the whole history again and again for `seconds`, as the records window does at each
// reload, through the game's store, and says how many readings there were and how many of them
// called the file damaged.
int ReadRepeatedly(const std::string& file, int seconds) {
    AwaitStart();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    corvil::records::AttackStore store([&file] { return std::filesystem::path(file); });
    int readings = 0;
    int damaged = 0;
    std::string lastProblem;
    while (std::chrono::steady_clock::now() < end) {
        RecordsDatabase& database = store.database();
        const bool read = database.All().has_value();
        ++readings;
        if (!read || database.state() != RecordsState::Ready) {
            lastProblem = database.problem();
            damaged += lastProblem.find("ファイルが壊れています") != std::string::npos ? 1 : 0;
        }
    }
    std::cout << "readings " << readings << " damaged " << damaged << " last problem "
              << lastProblem << std::endl;
    return 0;
}

// The writes of the unix VFS, counted: the process kills itself at the `killAt`-th, before it is
// made, as a kill at that moment would; 0 counts them all.
long writesMade = 0;
long killAt = 0;
sqlite3_syscall_ptr realPwrite64 = nullptr;
sqlite3_syscall_ptr realPwrite = nullptr;
sqlite3_syscall_ptr realWrite = nullptr;
sqlite3_syscall_ptr realFtruncate = nullptr;
sqlite3_syscall_ptr realUnlink = nullptr;

void BeforeWrite() {
    if (++writesMade == killAt) {
        raise(SIGKILL);
    }
}

ssize_t CountedPwrite64(int fd, const void* data, size_t size, off64_t at) {
    BeforeWrite();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(realPwrite64)(fd, data,
                                                                                          size, at);
}
ssize_t CountedPwrite(int fd, const void* data, size_t size, off_t at) {
    BeforeWrite();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(realPwrite)(fd, data,
                                                                                      size, at);
}
ssize_t CountedWrite(int fd, const void* data, size_t size) {
    BeforeWrite();
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(realWrite)(fd, data, size);
}
int CountedFtruncate(int fd, off_t size) {
    BeforeWrite();
    return reinterpret_cast<int (*)(int, off_t)>(realFtruncate)(fd, size);
}
int CountedUnlink(const char* path) {
    BeforeWrite();
    return reinterpret_cast<int (*)(const char*)>(realUnlink)(path);
}

bool CountWrites() {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // A call this build of SQLite does not make stays as it is.
    const auto wrap = [vfs](const char* name, sqlite3_syscall_ptr& real, auto* counted) {
        real = vfs->xGetSystemCall(vfs, name);
        return real == nullptr ||
               vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(counted)) ==
                   SQLITE_OK;
    };
    return wrap("pwrite64", realPwrite64, &CountedPwrite64) &&
           wrap("pwrite", realPwrite, &CountedPwrite) && wrap("write", realWrite, &CountedWrite) &&
           wrap("ftruncate", realFtruncate, &CountedFtruncate) &&
           wrap("unlink", realUnlink, &CountedUnlink) &&
           (realPwrite64 != nullptr || realPwrite != nullptr) && realUnlink != nullptr;
}

// Stores attack `index` of writer 0 as the game stores an attack's end, killed before its
// `kill`-th write (0: never); prints how many writes the store made.
int StoreKilled(const std::string& file, int index, long kill) {
    if (corvil::records::Sqlite() == nullptr || !CountWrites()) {
        std::cout << "cannot count the writes of SQLite" << std::endl;
        return 1;
    }
    killAt = kill;
    corvil::records::AttackStore store([&file] { return std::filesystem::path(file); });
    const bool stored = store.Store(corvil::records_test::ExpectedAttack(0, index));
    std::cout << (stored ? "stored" : "not stored: " + store.database().problem()) << " after "
              << writesMade << " writes" << std::endl;
    return stored ? 0 : 1;
}

// Makes every open of an unnamed file fail, as on a file system that has none. False where this
// cannot be arranged.
bool RefuseUnnamedFiles() {
#if defined(__x86_64__)
    constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The low half of the flags, on these little-endian machines.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, __O_TMPFILE),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __O_TMPFILE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Writes ExportText(bytes) to `file` as the records window exports, through an unnamed file or,
// with "named", a named one. The export stands between two lines on standard output, each one
// write, where a test that traces this process can tell where it begins and ends.
int Export(const std::string& file, const std::string& bytes, bool named) {
    if (named && !RefuseUnnamedFiles()) {
        std::cerr << "cannot refuse unnamed files here\n";
        return 3;
    }
    const std::string text = corvil::records_test::ExportText(std::stoul(bytes));
    constexpr std::string_view kBegin = "begin\n";
    if (write(STDOUT_FILENO, kBegin.data(), kBegin.size()) != static_cast<ssize_t>(kBegin.size())) {
        return 1;
    }
    const int error = corvil::records::WriteWholeFile(file, text);
    const std::string end = "end " + std::to_string(error) + "\n";
    if (write(STDOUT_FILENO, end.data(), end.size()) != static_cast<ssize_t>(end.size())) {
        return 1;
    }
    return error == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "add" && argc == 5) {
        return Add(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
    }
    if (mode == "read-repeatedly" && argc == 4) {
        return ReadRepeatedly(argv[2], std::stoi(argv[3]));
    }
    if (mode == "store-killed" && argc == 5) {
        return StoreKilled(argv[2], std::stoi(argv[3]), std::stol(argv[4]));
    }
    if (mode == "probe" && argc == 3) {
        return Probe(argv[2]);
    }
    if (mode == "export" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "named"))) {
        return Export(argv[2], argv[3], argc == 5);
    }
    // The shared runner of unprivileged helpers proves that permissions hold by asking for a
    // file in a folder closed to it: "write FILE …" makes FILE, as the settings helper would.
    if (mode == "write" && argc >= 3) {
        std::FILE* made = std::fopen(argv[2], "w");
        return made != nullptr && std::fclose(made) == 0 ? 0 : 1;
    }
    std::cerr << "usage: records_helper add FILE WRITER COUNT | read-repeatedly FILE SECONDS |"
                 " store-killed FILE INDEX KILL_AT | probe FILE | write FILE | export FILE BYTES "
                 "[named]\n";
    return 2;
}
