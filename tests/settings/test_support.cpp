// Shared pieces of the settings tests: temporary folders, whole-file access and helper processes.
#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

namespace corvil::settings_test {
namespace {

// No test may touch the player's real configuration: the whole run gets a home of its own.
class SandboxHome : public ::testing::Environment {
  public:
    // Runs before the first test. Both variables are replaced, since an XDG_CONFIG_HOME inherited
    // from the player's session would still point outside the new home. Helper processes inherit
    // the values, because StartHelper changes only the variables it is given.
    void SetUp() override {
        home_.emplace();
        setenv("HOME", home_->path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_->path() / ".config").c_str(), 1);
    }
    void TearDown() override { home_.reset(); }

  private:
    // Empty until SetUp, so that no folder is made while static objects are still being
    // constructed.
    std::optional<TemporaryDirectory> home_;
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so nothing here deletes it.
[[maybe_unused]] const auto* const kSandboxHome =
    ::testing::AddGlobalTestEnvironment(new SandboxHome);

// Walks PATH in order and returns the first executable match. Empty entries are skipped:
// "/usr/bin::/bin" tries only the two named folders.
std::optional<fs::path> FindProgram(std::string_view name) {
    const char* search_path = std::getenv("PATH");
    std::istringstream directories(search_path != nullptr ? search_path : "/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        const fs::path candidate = fs::path(directory) / name;
        if (!directory.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace

// A given base wins, then a TMPDIR that is set and not empty, then /tmp.
TemporaryDirectory::TemporaryDirectory(const fs::path& base) {
    const char* temporary = std::getenv("TMPDIR");
    const std::string folder = !base.empty()                                ? base.string()
                               : temporary != nullptr && *temporary != '\0' ? temporary
                                                                            : "/tmp";
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string, and
    // afterwards it holds the real path.
    std::string pattern = folder + "/corvil-settings-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
    // mkdtemp makes the folder for its owner alone. Others need to list and enter it, or a helper
    // running as another user could not reach the files inside; writing stays with the owner.
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

TemporaryDirectory::~TemporaryDirectory() {
    // Tests take away write permission; give it back so that everything can be removed.
    std::error_code error;
    // The step to the next entry comes after the body, so a closed folder gets its permissions
    // back before the iterator tries to descend into it. The error_code overloads keep filesystem
    // errors from being thrown out of the destructor.
    for (auto entry = fs::recursive_directory_iterator(path_, error);
         entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        // is_directory follows links, so links are ruled out separately; otherwise the permissions
        // of a folder outside this tree could be changed.
        if (entry->is_directory(error) && !entry->is_symlink(error)) {
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::remove_all(path_, error);
}

// A file that is missing or cannot be opened reads as an empty string, so callers that care about
// the difference must check for existence themselves.
std::string ReadBytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

void WriteBytes(const fs::path& file, std::string_view contents) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

// Sorted because directory iteration has no fixed order. Only direct children are listed, hidden
// ones included.
std::vector<std::string> Entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest accepts only letters, digits and underscores here: "a value grows" becomes
// "a_value_grows". Names within one suite must still differ after this, as duplicates are
// rejected.
std::string TestName(std::string text) {
    for (char& c : text) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return text;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        // Without a further LF, find gives npos and the minimum picks the last character. "a\nb"
        // gives "a\n" (min(1, 2) + 1 = 2), then "b" (min(npos, 0) + 1 = 1). The loop condition
        // keeps size() - 1 from wrapping.
        const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

void PrintTo(const LineEndStyle& style, std::ostream* stream) {
    *stream << style.name;
}

// Waits until any other holder lets go. Close-on-exec matters because a flock lasts as long as any
// copy of the descriptor: a helper that kept one would hold the lock after this object is gone.
HeldLock::HeldLock(const fs::path& path)
    : descriptor_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (descriptor_ < 0 || flock(descriptor_, LOCK_EX) != 0) {
        throw std::system_error(errno, std::generic_category(), "lock " + path.string());
    }
}

HeldLock::~HeldLock() {
    close(descriptor_);
}

const std::vector<LineEndStyle>& LineEndStyles() {
    static const std::vector<LineEndStyle> styles = [] {
        std::vector<std::string> lone_cr(12, "\r\n");
        lone_cr[2] = "\r";
        return std::vector<LineEndStyle>{
            {"LF", {"\n"}},
            {"CRLF", {"\r\n"}},
            {"CR", {"\r"}},
            // No CR falls right before an empty LF line, which would join them into one CR LF.
            {"mixed", {"\n", "\r", "\r\n"}},
            {"lone CR inside CRLF", lone_cr},
        };
    }();
    return styles;
}

// The last line gets an end too, and an empty list gives an empty text.
std::string JoinedLines(const std::vector<std::string>& lines, const LineEndStyle& style) {
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        text += lines[index] + style.EndOf(index);
    }
    return text;
}

// The caller owns the returned process and both pipe ends, and has to pass it to Finish or
// FinishWithin once, which closes them and reaps the child.
HelperProcess StartHelper(const std::vector<std::string>& args, const Environment& environment,
                          const fs::path& program) {
    int input[2];
    int output[2];
    // Close-on-exec keeps the original pipe ends out of every helper; dup2 clears the flag on the
    // copies made for the child. A helper that inherited a writing end of its own input would
    // never see that input end.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    if (pid == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        // Applied in the child only. An entry without a value removes the variable, and variables
        // not listed are inherited.
        for (const auto& [name, value] : environment) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        execv(program.c_str(), argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and buffered output copied
        // from the test process; Finish then reports 127.
        _exit(127);
    }
    // The parent gives up the child's ends. While it held output[1], reading the output would
    // never come to an end.
    close(input[0]);
    close(output[1]);
    return {pid, input[1], output[0]};
}

// The -1 tells Finish and FinishWithin that the input is already closed, so the descriptor is not
// closed twice.
void CloseInput(HelperProcess& process) {
    close(process.input);
    process.input = -1;
}

// The order matters: closing the input releases a helper that waits for its end, and the output is
// drained before waitpid because a helper blocked on a full pipe would never exit.
HelperResult Finish(HelperProcess& process) {
    if (process.input >= 0) {
        CloseInput(process);
    }
    HelperResult result;
    char buffer[4096];
    for (ssize_t count; (count = read(process.output, buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(count));
    }
    close(process.output);
    int status = 0;
    while (waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::optional<HelperResult> FinishWithin(HelperProcess& process, std::chrono::seconds limit) {
    if (process.input >= 0) {
        CloseInput(process);
    }
    // The output reaches its end when the process ends; until then its data is collected here.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string output;
    char buffer[4096];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{process.output, POLLIN, 0};
        // A negative timeout would make poll wait for ever, so a passed deadline counts as nothing
        // ready. Less than a millisecond left rounds down to zero and ends the wait as well.
        const int ready = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            // Killed first, so that the Finish below, which has no time limit, can reach the end
            // of the output and reap the process. What was collected is dropped.
            kill(process.pid, SIGKILL);
            Finish(process);
            return std::nullopt;
        }
        const ssize_t count = read(process.output, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(count));
    }
    HelperResult result = Finish(process);
    result.output = output + result.output;
    return result;
}

HelperResult RunHelper(const std::vector<std::string>& args, const Environment& environment,
                       const fs::path& program) {
    HelperProcess process = StartHelper(args, environment, program);
    return Finish(process);
}

// Returns nothing and fills in `reason` when permissions cannot be tested here. The work folder
// must be open to other users, as a TemporaryDirectory is.
std::optional<UnprivilegedRunner> UnprivilegedRunner::Make(const fs::path& work_directory,
                                                           std::string& reason) {
    UnprivilegedRunner runner;
    // The build tree may be closed to other users; a copy in the open work folder is not.
    runner.helper_ = work_directory / "unprivileged_helper";
    fs::copy_file(CORVIL_SETTINGS_HELPER, runner.helper_);
    // For any other user setpriv_ stays empty, and Start runs the helper directly as that user.
    if (geteuid() == 0) {
        runner.setpriv_ = FindProgram("setpriv");
        const passwd* user = getpwnam("nobody");
        const group* group = getgrnam("nogroup");
        if (!runner.setpriv_ || user == nullptr || group == nullptr) {
            reason =
                "running as root, and setpriv or the user nobody:nogroup is missing, so "
                "permissions cannot be tested";
            return std::nullopt;
        }
        runner.uid_ = user->pw_uid;
        runner.gid_ = group->gr_gid;
    }
    // Without arguments the helper prints its usage and exits with 2, if it can run at all.
    if (runner.Run({}).exit_code != 2) {
        reason = "the helper cannot run as an unprivileged user from " + work_directory.string();
        return std::nullopt;
    }
    const fs::path closed = work_directory / "closed";
    fs::create_directory(closed);
    fs::permissions(closed,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // The exit code is ignored; whether the file appeared decides.
    runner.Run({"write", (closed / "probe.ini").string(), "Data", "XPOS", "1"});
    const bool ignores_permissions = fs::exists(closed / "probe.ini");
    // Write permission has to come back first, or an ordinary user could not delete a probe file
    // from the folder.
    fs::permissions(closed, fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(closed);
    if (ignores_permissions) {
        reason = "the helper writes into a folder closed to it, so permissions cannot be tested";
        return std::nullopt;
    }
    return runner;
}

HelperProcess UnprivilegedRunner::Start(const std::vector<std::string>& args,
                                        const Environment& environment) const {
    if (!setpriv_) {
        return StartHelper(args, environment, helper_);
    }
    // setpriv switches the ids and then replaces itself with the helper, so the returned pid is
    // the helper's own and signals reach it. Clearing the groups drops root's supplementary ones,
    // which could still grant access.
    std::vector<std::string> command = {"--reuid=" + std::to_string(uid_),
                                        "--regid=" + std::to_string(gid_), "--clear-groups",
                                        helper_.string()};
    command.insert(command.end(), args.begin(), args.end());
    return StartHelper(command, environment, *setpriv_);
}

HelperResult UnprivilegedRunner::Run(const std::vector<std::string>& args,
                                     const Environment& environment) const {
    HelperProcess process = Start(args, environment);
    return Finish(process);
}

// Does nothing without setpriv_, since the helper then runs as the user who creates the files.
// Only `path` itself changes hands, not what a folder contains.
void UnprivilegedRunner::GiveAway(const fs::path& path) const {
    if (setpriv_ && chown(path.c_str(), uid_, gid_) != 0) {
        throw std::system_error(errno, std::generic_category(), "chown " + path.string());
    }
}

}  // namespace corvil::settings_test
