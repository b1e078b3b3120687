// Shared pieces of the settings tests: temporary folders, whole-file access and helper processes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvil::settings_test {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it at the end of its scope. Others may enter it, so
// that an unprivileged helper can work inside. It lies in `base`, by default $TMPDIR or /tmp.
class TemporaryDirectory {
  public:
    explicit TemporaryDirectory(const fs::path& base = {});
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory();
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::string ReadBytes(const fs::path& file);
void WriteBytes(const fs::path& file, std::string_view contents);

// The names in `directory`, sorted.
std::vector<std::string> Entries(const fs::path& directory);

// `text` with every character that a test name may not hold replaced by "_".
std::string TestName(std::string text);

// The file's lines, each with its line end.
std::vector<std::string> SplitLines(std::string_view text);

// How the lines of a test file end: line i ends as `ends[i % ends.size()]`.
struct LineEndStyle {
    const char* name;
    std::vector<std::string> ends;
    const std::string& EndOf(std::size_t line) const { return ends[line % ends.size()]; }
};

void PrintTo(const LineEndStyle& style, std::ostream* stream);

// LF, CR LF, CR alone, the three mixed, and CR LF with one lone CR among them.
const std::vector<LineEndStyle>& LineEndStyles();

// `lines` joined, each with its line end in `style`.
std::string JoinedLines(const std::vector<std::string>& lines, const LineEndStyle& style);

// An flock held on `path` for as long as this lives, as by a copy of the game stopped while it
// writes; the file is made when missing.
class HeldLock {
  public:
    explicit HeldLock(const fs::path& path);
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock();

  private:
    int descriptor_;
};

// Environment variables to set (or, without a value, to remove) for a helper process.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct HelperResult {
    int exit_code = -1;
    std::string output;
};

// A running helper process: its input stays open until CloseInput, its output is a pipe that
// takes its standard error too.
struct HelperProcess {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
};

HelperProcess StartHelper(const std::vector<std::string>& args, const Environment& environment = {},
                          const fs::path& program = CORVIL_SETTINGS_HELPER);
void CloseInput(HelperProcess& process);
// Reads the output to its end and waits for the process.
HelperResult Finish(HelperProcess& process);
// As Finish, if the process ends within `limit`; otherwise it is killed and nothing comes back.
std::optional<HelperResult> FinishWithin(HelperProcess& process, std::chrono::seconds limit);
HelperResult RunHelper(const std::vector<std::string>& args, const Environment& environment = {},
                       const fs::path& program = CORVIL_SETTINGS_HELPER);

// Runs the helper without the power to ignore permissions: as root through setpriv as "nobody",
// otherwise directly. Permissions that keep "nobody" out keep out the caller when it is not root.
class UnprivilegedRunner {
  public:
    // Empty when this cannot be arranged; the reason explains why, for GTEST_SKIP.
    static std::optional<UnprivilegedRunner> Make(const fs::path& work_directory,
                                                  std::string& reason);
    HelperProcess Start(const std::vector<std::string>& args,
                        const Environment& environment = {}) const;
    HelperResult Run(const std::vector<std::string>& args,
                     const Environment& environment = {}) const;
    // Hands `path` to the user the helper runs as.
    void GiveAway(const fs::path& path) const;

  private:
    fs::path helper_;
    std::optional<fs::path> setpriv_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

}  // namespace corvil::settings_test
