// The benchmark: the game's start-up, memory, idle cost and clock against a reference window on a
// private X server, and the speed of the core, of the attack history and of the records window;
// prints a table and writes it to a file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/answer_check.h"
#include "core/board.h"
#include "core/board_layout.h"
#include "core/hint.h"
#include "core/puzzle.h"
#include "core/puzzle_code.h"
#include "core/random_source.h"
#include "core/texts.h"
#include "timing.h"
#include "x_server.h"

// Runs the game and a reference program as separate processes, measures them from outside and
// turns the figures into a Markdown report. XServer opens a display, Environment describes the
// surroundings a program gets, and Spawn starts it; Launch joins these with the wait for its
// window, on which the start-up and idle measurements rest. The clock runs are programs too, but
// they report through a pipe, while the core's speed is measured in this process. Spawned programs
// and busy loops stay listed in the shared `children` until they are reaped, so that a failure can
// end them. main gathers the results in turn and writes the table last.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using corvil::bench::Clock;
using corvil::bench::Median;
using corvil::bench::MsSince;
using corvil::bench::Worst;
using std::chrono::milliseconds;

// Every child still running when the benchmark ends is killed then.
std::vector<pid_t> children;

// SIGKILL cannot be caught or ignored, so the wait that follows is short. Clearing the list makes
// a second call harmless, which matters because main calls this at its end and the exit handler
// calls it again.
void KillChildren() {
    for (const pid_t pid : children) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    children.clear();
}

// Called once a process has been reaped: its number may then be given to an unrelated process,
// which KillChildren would otherwise hit. A number that is not in the list changes nothing.
void Forget(pid_t pid) {
    children.erase(std::remove(children.begin(), children.end(), pid), children.end());
}

// Ends a child without letting it run any closing code, so a stopped game does not save anything
// on its way out. The order is kill, reap, forget: the number stays reserved until waitpid
// returns.
void Stop(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    Forget(pid);
}

// Leaves the temporary folder in place, unlike EndAndCleanUp, so the programs' log can still be
// read after a failure. As it does not return, callers need no path for what follows it.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "corvil_bench: %s\n", what.c_str());
    KillChildren();
    std::exit(1);
}

// `format` must hold exactly one conversion for a double, such as "%.1f", which turns 12.34 into
// "12.3". Text beyond 63 characters is cut.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// An environment of the benchmark's own: a home, configuration and runtime folder in the
// temporary folder, and the display given.
class Environment {
  public:
    Environment(const fs::path& work, const std::string& display) {
        for (const char* name : {"home", "config", "runtime"}) {
            fs::create_directories(work / name);
        }
        // The XDG base directory rules ask that the runtime folder be open to its owner alone, and
        // Qt complains about other permissions.
        fs::permissions(work / "runtime", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        const char* lang = std::getenv("LANG");
        // The list is complete: a program started with it inherits nothing else from the caller,
        // such as a Wayland display or Qt settings. The last entry keeps Qt on X11, where XServer
        // can see its windows.
        entries_ = {
            "PATH=" + std::string(path ? path : "/usr/bin:/bin"),
            "LANG=" + std::string(lang ? lang : "C.UTF-8"),
            "HOME=" + (work / "home").string(),
            "XDG_CONFIG_HOME=" + (work / "config").string(),
            "XDG_RUNTIME_DIR=" + (work / "runtime").string(),
            "DISPLAY=" + display,
            "QT_QPA_PLATFORM=xcb",
        };
        // The pointers lead into the strings' own buffers, so they are taken only once `entries_`
        // has its final size. Adding or changing an entry later would leave them dangling, and a
        // copied object would still point into the first one; hence it is passed by reference or
        // held by pointer.
        for (std::string& entry : entries_) {
            pointers_.push_back(entry.data());
        }
        // posix_spawn finds the end of the environment by this null.
        pointers_.push_back(nullptr);
    }
    char** get() { return pointers_.data(); }

  private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

// Starts `program` with its output to `log`, and counts it among the children.
pid_t Spawn(const std::vector<std::string>& arguments, Environment& environment,
            const fs::path& log, int outputPipe = -1) {
    // These actions are carried out in the child, in the order they are added, before the program
    // begins. Without a pipe, standard output joins standard error in the log.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputPipe >= 0) {
        // The copy at descriptor 1 stays open across the exec even when the pipe itself was made
        // close-on-exec, so the program ends up with a single write end.
        posix_spawn_file_actions_adddup2(&actions, outputPipe, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
    }
    // Output and errors may reach the same file through separate openings, and further programs
    // add to it later. Appending keeps them from overwriting each other.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<char*> argv;
    // The strings are borrowed, not copied: `arguments` has to live until posix_spawn returns,
    // which it does. The first one is used as the path, without a search through PATH.
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself instead of setting errno, so the message is made
    // from `error`.
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.get());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Fail("cannot start " + arguments[0] + ": " + std::strerror(error));
    }
    children.push_back(pid);
    return pid;
}

// A private X server without a window manager, and a connection that watches its root window
// for windows being mapped.
class XServer {
  public:
    XServer() : server_("1280x1024") {
        if (server_.failure()) {
            Fail(*server_.failure());
        }
        // xcb_connect does not return null on failure; it gives a connection in an error state,
        // which has to be asked for.
        connection_ = xcb_connect(server_.display().c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            Fail("cannot connect to " + server_.display());
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // Asks for notice when children of the root window are mapped. This has to be in force
        // before a program starts, or a quick window could be missed. The request is only queued
        // here; waiting for the atom's reply below sends it, and the server handles requests in
        // order, so it holds once the constructor is done.
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        auto* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        // Without a reply the atom stays none, OwnerOf then finds no owner, and WaitForMap runs
        // into its time limit.
        pidAtom_ = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(atom);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // Runs before the members are destroyed, so the connection is closed while `server_` still
    // exists.
    ~XServer() { xcb_disconnect(connection_); }

    const std::string& display() const { return server_.display(); }

    struct Mapped {
        double ms = 0;  // since `start`
        int width = 0;
        int height = 0;
    };

    // Waits for a top-level window of process `pid` to be mapped, and says when it was.
    Mapped WaitForMap(pid_t pid, Clock::time_point start) {
        // The descriptor is used only to sleep until data arrives; reading it is left to xcb.
        const int fd = xcb_get_file_descriptor(connection_);
        while (MsSince(start) < 30000) {
            // Empties xcb's queue before polling. An event may already have been read from the
            // socket while OwnerOf or SizeOf waited for a reply, and poll would not report it.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                // Taken before the requests below, whose round trips to the server would otherwise
                // count as start-up time.
                const auto seen = Clock::now();
                std::optional<Mapped> mapped;
                // The top bit of the type marks events sent by another client, so it is masked off
                // before comparing.
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    // Override-redirect windows, such as menus and tooltips, are not the program's
                    // main window. The owner is asked for last, as it costs a round trip.
                    if (map->event == root_ && !map->override_redirect &&
                        OwnerOf(map->window) == pid) {
                        mapped = SizeOf(map->window);
                        mapped->ms =
                            std::chrono::duration<double, std::milli>(seen - start).count();
                    }
                }
                // `map` points into this block and is dead from here on; `mapped` holds copies.
                // Freeing before the return keeps the found event from leaking.
                std::free(event);
                if (mapped) {
                    return *mapped;
                }
            }
            // A broken connection delivers no more events, so without this test a dead server
            // would be reported as a window that never came.
            if (xcb_connection_has_error(connection_)) {
                Fail("lost the X server");
            }
            pollfd readable{fd, POLLIN, 0};
            // The 100 ms limit lets the loop look at its 30 s deadline again even when nothing
            // arrives.
            poll(&readable, 1, 100);
        }
        Fail("no window of process " + std::to_string(pid) + " was mapped in 30 s");
    }

  private:
    // Gives -1, which matches no started program, when the window has no such property or is
    // already gone. The request asks for one 32-bit unit, so a usable answer is exactly 4 bytes
    // long.
    pid_t OwnerOf(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t owner = -1;
        if (reply && xcb_get_property_value_length(reply) == 4) {
            owner = static_cast<pid_t>(*static_cast<std::uint32_t*>(xcb_get_property_value(reply)));
        }
        std::free(reply);
        return owner;
    }

    // A window that vanished before the answer gives 0 by 0. The time is left at 0 for WaitForMap
    // to fill in.
    Mapped SizeOf(xcb_window_t window) {
        auto* reply =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        Mapped mapped;
        if (reply) {
            mapped.width = reply->width;
            mapped.height = reply->height;
        }
        std::free(reply);
        return mapped;
    }

    // Declared first, so it is ready before the constructor connects to it and is destroyed after
    // the other members.
    corvil::testing_support::PrivateXServer server_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

// A file that cannot be opened gives an empty text, which the readers of /proc below turn into 0
// when a process or thread has gone. Copying to the end of the stream also suits /proc files,
// whose stated size is 0.
std::string ReadFile(const fs::path& file) {
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The number after "`field`:" in a /proc status file.
long StatusField(const std::string& status, const std::string& field) {
    // The leading line break ties the name to the start of a line; "voluntary_ctxt_switches" is
    // also the tail of "nonvoluntary_ctxt_switches". The file's very first line can therefore not
    // be looked up.
    const std::size_t at = status.find("\n" + field + ":");
    // The 2 steps over the line break and the colon: for "VmRSS" the number is read from 7
    // characters after the match, where strtol skips the blanks and stops at the unit. An absent
    // field counts as 0.
    return at == std::string::npos
               ? 0
               : std::strtol(status.c_str() + at + field.size() + 2, nullptr, 10);
}

// The kernel states VmRSS in units of 1024 bytes, so 51200 there gives 50.0 here.
double RssMiB(pid_t pid) {
    const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    return static_cast<double>(StatusField(status, "VmRSS")) / 1024.0;
}

// CPU time and context switches of every thread of a process.
struct Usage {
    double cpuMs = 0;
    long switches = 0;
};

// The figures are totals since each thread began, so only the difference of two calls describes a
// span of time. With the error code, a process that has gone gives zeros instead of an exception
// on opening its folder.
Usage UsageOf(pid_t pid) {
    Usage usage;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        // The first field of schedstat is the time spent on a CPU, in nanoseconds.
        usage.cpuMs += std::strtod(ReadFile(task.path() / "schedstat").c_str(), nullptr) / 1e6;
        const std::string status = ReadFile(task.path() / "status");
        usage.switches += StatusField(status, "voluntary_ctxt_switches") +
                          StatusField(status, "nonvoluntary_ctxt_switches");
    }
    return usage;
}

struct Program {
    std::string name;
    fs::path path;
};

// One start of a program: how long until its window was mapped, and its size.
struct Start {
    pid_t pid;
    XServer::Mapped mapped;
};

// The clock starts before Spawn, so creating the process counts as start-up. The program is still
// running on return, and the caller has to Stop it.
Start Launch(XServer& server, Environment& environment, const Program& program,
             const fs::path& log) {
    const auto start = Clock::now();
    const pid_t pid = Spawn({program.path.string()}, environment, log);
    return {pid, server.WaitForMap(pid, start)};
}

// Entry i of every vector belongs to the same round, and each ratio is the game's value over the
// reference's. The sizes are those of the latest start.
struct StartUpResult {
    std::vector<double> gameMs, referenceMs, ratios;
    std::vector<double> gameRss, referenceRss, rssRatios;
    int gameWidth = 0, gameHeight = 0, referenceWidth = 0, referenceHeight = 0;
};

// Rounds of one start of each, in alternating order; the first rounds only warm the caches.
StartUpResult MeasureStartUp(XServer& server, Environment& environment, const Program& game,
                             const Program& reference, int rounds, const fs::path& log) {
    constexpr int kWarmUpRounds = 2;
    constexpr auto kSettle = milliseconds(500);
    StartUpResult result;
    for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
        double ms[2] = {};
        double rss[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            // Round 0 starts the game first, round 1 the reference, and so on, so that neither
            // gains from always following the other.
            const int which = (round + turn) % 2;  // 0 the game, 1 the reference
            const Start start = Launch(server, environment, which == 0 ? game : reference, log);
            // Memory is read at the same age for both programs, after the first work that follows
            // the window's appearance.
            std::this_thread::sleep_for(kSettle);
            ms[which] = start.mapped.ms;
            rss[which] = RssMiB(start.pid);
            // Stopped before the next start, so the two programs never compete with each other
            // here.
            Stop(start.pid);
            (which == 0 ? result.gameWidth : result.referenceWidth) = start.mapped.width;
            (which == 0 ? result.gameHeight : result.referenceHeight) = start.mapped.height;
        }
        // Warm-up rounds go through the whole sequence and drop only their figures: with 61 rounds
        // asked for, 63 are run.
        if (round < kWarmUpRounds) {
            continue;
        }
        result.gameMs.push_back(ms[0]);
        result.referenceMs.push_back(ms[1]);
        // Taken within the round, so a slow spell of the machine that hits both starts largely
        // cancels out. 110 ms against 100 ms gives 1.1.
        result.ratios.push_back(ms[0] / ms[1]);
        result.gameRss.push_back(rss[0]);
        result.referenceRss.push_back(rss[1]);
        result.rssRatios.push_back(rss[0] / rss[1]);
    }
    return result;
}

// CPU time is the total over the span left alone, in milliseconds, while wake-ups are per second.
struct IdleResult {
    std::vector<double> gameCpuMs, referenceCpuMs, gameWakeups, referenceWakeups;
};

// Rounds of the game and the reference open side by side, each left alone for `seconds`.
IdleResult MeasureIdle(XServer& server, Environment& environment, const Program& game,
                       const Program& reference, int rounds, double seconds, const fs::path& log) {
    IdleResult result;
    for (int round = 0; round < rounds; ++round) {
        const Start gameStart = Launch(server, environment, game, log);
        const Start referenceStart = Launch(server, environment, reference, log);
        // Lets the work of starting up die down, so that it is not counted as idle cost.
        std::this_thread::sleep_for(milliseconds(1000));
        const Usage gameBefore = UsageOf(gameStart.pid);
        const Usage referenceBefore = UsageOf(referenceStart.pid);
        std::this_thread::sleep_for(milliseconds(static_cast<int>(seconds * 1000)));
        // Read in the same order as before the pause, so both programs are measured over spans of
        // nearly equal length.
        const Usage gameAfter = UsageOf(gameStart.pid);
        const Usage referenceAfter = UsageOf(referenceStart.pid);
        result.gameCpuMs.push_back(gameAfter.cpuMs - gameBefore.cpuMs);
        result.referenceCpuMs.push_back(referenceAfter.cpuMs - referenceBefore.cpuMs);
        // Context switches stand for wake-ups: 5 more of them over 10 s give 0.5 per second.
        result.gameWakeups.push_back(static_cast<double>(gameAfter.switches - gameBefore.switches) /
                                     seconds);
        result.referenceWakeups.push_back(
            static_cast<double>(referenceAfter.switches - referenceBefore.switches) / seconds);
        Stop(gameStart.pid);
        Stop(referenceStart.pid);
    }
    return result;
}

// One line of the clock program, in seconds except for the tick's lateness. The order of the
// members matters, as MeasureClock fills them by position.
struct ClockRun {
    double reading = 0;
    double ideal = 0;
    double latestTickMs = 0;
    int skipped = 0;
    bool held = false;
};

// Splits "reading=60.0 ideal=60.0" into its names and values. Each word is cut at its first equals
// sign, words without one are dropped, and a repeated name keeps its last value.
std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        const std::size_t equals = word.find('=');
        if (equals != std::string::npos) {
            fields[word.substr(0, equals)] = word.substr(equals + 1);
        }
    }
    return fields;
}

// `runs` clock runs at once, each on an X server of its own, with every core kept busy when
// asked.
std::vector<ClockRun> MeasureClock(const fs::path& work, const fs::path& clockProgram, int runs,
                                   double seconds, bool dragAndBusy, const fs::path& log) {
    std::vector<pid_t> busy;
    if (dragAndBusy) {
        // hardware_concurrency may give 0 when the number is unknown; one loop is started then.
        const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                alarm(static_cast<unsigned>(seconds) + 60);  // never outlives the benchmark
                // Volatile, so the compiler has to keep the additions and the loop really occupies
                // its core.
                volatile unsigned long spin = 0;
                while (true) {
                    spin = spin + 1;
                }
            }
            children.push_back(pid);
            busy.push_back(pid);
        }
    }
    // These keep each run's server and environment alive until all runs have been read. XServer
    // cannot be copied or moved, hence the pointers.
    std::vector<std::unique_ptr<XServer>> servers;
    std::vector<std::unique_ptr<Environment>> environments;
    std::vector<std::pair<pid_t, int>> processes;
    for (int i = 0; i < runs; ++i) {
        servers.push_back(std::make_unique<XServer>());
        // The drag case gets names of its own, "clock0d" beside "clock0", so its settings do not
        // start from what the idle case left behind.
        const fs::path folder = work / ("clock" + std::to_string(i) + (dragAndBusy ? "d" : ""));
        fs::create_directories(folder);
        environments.push_back(std::make_unique<Environment>(folder, servers.back()->display()));
        int fds[2];
        // Close-on-exec keeps the pipe's own descriptors out of the started program, which has its
        // copy as standard output, and out of programs started later.
        if (pipe2(fds, O_CLOEXEC) != 0) {
            Fail("pipe");
        }
        std::vector<std::string> arguments = {clockProgram.string(), folder.string(),
                                              std::to_string(seconds)};
        if (dragAndBusy) {
            arguments.push_back("drag");
        }
        const pid_t pid = Spawn(arguments, *environments.back(), log, fds[1]);
        // The benchmark must give up its write end, or the reading loop below would never see the
        // end of the output.
        close(fds[1]);
        processes.emplace_back(pid, fds[0]);
    }
    std::vector<ClockRun> results;
    // The runs go on side by side although they are read one after another: the short line of a
    // run that ends early waits in its pipe.
    for (const auto& [pid, output] : processes) {
        std::string line;
        char buffer[512];
        ssize_t count = 0;
        // Ends when the program has exited and so closed the last write end; the line may arrive
        // in several pieces.
        while ((count = read(output, buffer, sizeof buffer)) > 0) {
            line.append(buffer, static_cast<std::size_t>(count));
        }
        close(output);
        int status = 0;
        waitpid(pid, &status, 0);
        // Already reaped by the waitpid above, so it is only taken off the list, not stopped.
        Forget(pid);
        auto fields = Fields(line);
        // An exit code of 0 alone is not enough: the line must also have brought a reading. Other
        // fields that are absent would read as 0 or as not held.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fields.count("reading")) {
            Fail("a clock run failed; see " + log.string());
        }
        results.push_back({std::strtod(fields["reading"].c_str(), nullptr),
                           std::strtod(fields["ideal"].c_str(), nullptr),
                           std::strtod(fields["latest_ms"].c_str(), nullptr),
                           std::atoi(fields["skipped"].c_str()), fields["held"] == "1"});
    }
    // The load is kept up until the last run has been read, so every run is measured under it from
    // start to end.
    for (const pid_t pid : busy) {
        Stop(pid);
    }
    return results;
}

// The core's speed, for the record.
void BM_DealPuzzle(benchmark::State& state) {
    corvil::Board board;
    // A fixed seed makes each repetition deal from the same sequence of random numbers, so their
    // rates can be compared.
    corvil::DefaultRandom random(12345);
    for (auto _ : state) {
        corvil::NewQuestion(board, random);
        benchmark::DoNotOptimize(board);
    }
    // This is what makes the library compute `items_per_second`, the counter that MedianRates
    // looks for.
    state.SetItemsProcessed(state.iterations());
}

// A solved board, built by hand: tile s in slot s, every equation a sum.
corvil::Board SolvedBoard() {
    corvil::Board board;
    for (int s = 0; s < corvil::kSlotCount; ++s) {
        board.slotText[s] = std::to_string(s);
    }
    for (int i = 0; i < corvil::kEquationCount; ++i) {
        board.opText[i] = corvil::text::kPlus;
        // Equation i is taken as tile i plus tile i + kEquationCount, so for i = 1 the result is 2
        // + kEquationCount. A change to the board's layout would break this, which
        // BM_JudgeSolvedBoard checks before timing.
        board.resultText[i] = std::to_string(i + i + corvil::kEquationCount);
    }
    return board;
}

void BM_JudgeSolvedBoard(benchmark::State& state) {
    const corvil::Board board = SolvedBoard();
    // An unsolved board might be turned down early and give a flattering rate. After SkipWithError
    // the timing loop below does not run its body.
    if (!corvil::JudgeBoard(board)) {
        state.SkipWithError("the hand-made board is not solved");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvil::JudgeBoard(board));
    }
    state.SetItemsProcessed(state.iterations());
}

// The hint on an empty board of dealt puzzles, which the solver answers from every solution.
void BM_HintDealtPuzzle(benchmark::State& state) {
    corvil::DefaultRandom random(12345);
    std::vector<corvil::Board> boards(1000);
    for (corvil::Board& board : boards) {
        corvil::SetUpBoard(board, corvil::layout::BoardHomes(), corvil::layout::BoardSlots());
        corvil::NewQuestion(board, random);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvil::ChooseHint(boards[next], {}));
        next = (next + 1) % boards.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// The hardest case: the puzzle with the most solutions (every equation 9 as a sum: 3840), on a
// full board with two tiles exchanged, so that every solution is weighed against it.
void BM_HintWorstBoard(benchmark::State& state) {
    corvil::Board board;
    corvil::SetUpBoard(board, corvil::layout::BoardHomes(), corvil::layout::BoardSlots());
    const std::array<int, corvil::kSlotCount> tiles{0, 1, 2, 3, 4, 9, 8, 7, 5, 6};
    for (int s = 0; s < corvil::kSlotCount; ++s) {
        board.slotText[s] = std::to_string(tiles[s]);
    }
    for (int i = 0; i < corvil::kEquationCount; ++i) {
        board.opText[i] = corvil::text::kPlus;
        board.resultText[i] = "9";
    }
    const std::vector<int> placedOrder(tiles.begin(), tiles.end());
    if (corvil::ChooseHint(board, placedOrder).kind != corvil::HintKind::SendTileHome) {
        state.SkipWithError("the hand-made board is not wrong");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvil::ChooseHint(board, placedOrder));
    }
    state.SetItemsProcessed(state.iterations());
}

// Puzzle codes: written for Ctrl+C, read for --puzzle, and found for Ctrl+V at the end of a
// clipboard of 1 MiB of chat, where every word must be looked at.
std::vector<corvil::Puzzle> DealtPuzzles() {
    corvil::DefaultRandom random(12345);
    std::vector<corvil::Puzzle> puzzles(1000);
    for (corvil::Puzzle& puzzle : puzzles) {
        puzzle = corvil::DrawPuzzle(random);
    }
    return puzzles;
}

void BM_WritePuzzleCode(benchmark::State& state) {
    const std::vector<corvil::Puzzle> puzzles = DealtPuzzles();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvil::PuzzleCode(puzzles[next]));
        next = (next + 1) % puzzles.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ReadPuzzleCode(benchmark::State& state) {
    std::vector<std::string> codes;
    for (const corvil::Puzzle& puzzle : DealtPuzzles()) {
        codes.push_back(corvil::PuzzleCode(puzzle));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvil::PuzzleFromCode(codes[next]));
        next = (next + 1) % codes.size();
    }
    state.SetItemsProcessed(state.iterations());
}

constexpr std::size_t kClipboardBytes = 1 << 20;

void BM_FindCodeInClipboard(benchmark::State& state) {
    // Words of the alphabet and Japanese text, as a long chat log holds them.
    std::string text;
    while (text.size() < kClipboardBytes) {
        text += "ABCD EF 今日の問題 GH-JK 42 ";
    }
    const corvil::Puzzle last = DealtPuzzles().back();
    text += corvil::PuzzleCode(last);
    if (corvil::FindPuzzleCode(text).puzzle != last) {
        state.SkipWithError("the code at the end of the text is not found");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvil::FindPuzzleCode(text));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_DealPuzzle)->MinTime(0.2)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_JudgeSolvedBoard)->MinTime(0.2)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_HintDealtPuzzle)->MinTime(0.2)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_HintWorstBoard)->MinTime(0.2)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_WritePuzzleCode)->MinTime(0.2)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadPuzzleCode)->MinTime(0.2)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_FindCodeInClipboard)->MinTime(0.2)->Repetitions(7)->ReportAggregatesOnly(true);

// Keeps the median rate of each benchmark.
class MedianRates : public benchmark::BenchmarkReporter {
  public:
    // Returning false would tell the library not to run the benchmarks.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                const auto rate = run.counters.find("items_per_second");
                if (rate != run.counters.end()) {
                    // The function's bare name is the key, without the suffixes the library adds
                    // for the minimum time and repetitions, so main can look up "BM_DealPuzzle".
                    rates[run.run_name.function_name] = rate->second.value;
                }
            }
        }
    }
    std::map<std::string, double> rates;
};

std::map<std::string, double> MeasureCore(const char* argv0) {
    int argc = 1;
    // The library sees the program's name and no more, so it does not try to read the benchmark's
    // own argument as one of its flags. MedianRates replaces its usual console output, which would
    // otherwise mix with the report.
    char* argv[] = {const_cast<char*>(argv0), nullptr};
    benchmark::Initialize(&argc, argv);
    MedianRates reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.rates;
}

std::string Verdict(bool met) {
    return met ? "met" : "**missed**";
}

// The core's rows of the table. A hint answers well within a frame of 60 Hz when it takes less
// than a millisecond.
std::string CoreRows(const std::map<std::string, double>& core) {
    const auto rate = [&](const char* name) {
        const auto found = core.find(name);
        return found == core.end() ? 0.0 : found->second;
    };
    constexpr double kHintTargetUs = 1000;
    // Ctrl+V answers within a frame even from a clipboard of 1 MiB.
    constexpr double kFindTargetMs = 16.7;
    const double findMs =
        rate("BM_FindCodeInClipboard") > 0 ? 1e3 / rate("BM_FindCodeInClipboard") : 0;
    const std::string findRow = "| Code found at the end of 1 MiB of clipboard text (ms) | " +
                                Format("%.2f", findMs) + " | – | – | < 16.7 ms | " +
                                Verdict(findMs > 0 && findMs < kFindTargetMs) + " |\n";
    const auto hintRow = [&](const char* name, const char* benchmark) {
        const double us = rate(benchmark) > 0 ? 1e6 / rate(benchmark) : 0;
        return "| Hint chosen, " + std::string(name) + " (µs) | " + Format("%.1f", us) +
               " | – | – | < 1 ms | " + Verdict(us > 0 && us < kHintTargetUs) + " |\n";
    };
    return "| Puzzles dealt per second | " + Format("%.3g", rate("BM_DealPuzzle")) +
           " | – | – | for the record | – |\n" + "| Solved boards judged per second | " +
           Format("%.3g", rate("BM_JudgeSolvedBoard")) + " | – | – | for the record | – |\n" +
           hintRow("an empty board of a dealt puzzle", "BM_HintDealtPuzzle") +
           hintRow("the puzzle of the most solutions (3840), a wrong full board",
                   "BM_HintWorstBoard") +
           "| Puzzle codes written per second | " + Format("%.3g", rate("BM_WritePuzzleCode")) +
           " | – | – | for the record | – |\n" + "| Puzzle codes read per second | " +
           Format("%.3g", rate("BM_ReadPuzzleCode")) + " | – | – | for the record | – |\n" +
           findRow;
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
    return text;
}

std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            // Steps over the colon and the blank after it. Only the first processor listed is
            // read, and systems whose cpuinfo has no such line give "unknown".
            return line.substr(line.find(':') + 2);
        }
    }
    return "unknown";
}

// The rows of the table and their note of a part that has its own benchmark program: the attack
// history, the records window.
struct RecordsRows {
    std::string rows;
    std::string note;
};

RecordsRows MeasureRecords(const char* program, const fs::path& folder) {
    fs::create_directories(folder);
    // The quotes keep a path with blanks in one piece when the shell that popen starts splits the
    // command. The program runs with the benchmark's own surroundings, not an Environment, and is
    // not among `children`.
    const std::string command = std::string("'") + program + "' '" + folder.string() + "'";
    std::FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        Fail("cannot start " + command);
    }
    RecordsRows result;
    char line[4096];
    // Lines that begin with a bar become table rows and the others go to the note. A row has to
    // fit into 4095 characters, as the rest of a longer one would be taken for a note.
    while (std::fgets(line, sizeof line, output) != nullptr) {
        (line[0] == '|' ? result.rows : result.note) += line;
    }
    // pclose waits for the program and gives its status, so half-finished output of a failed run
    // is not used.
    if (pclose(output) != 0) {
        Fail(command + " failed");
    }
    // Drops whatever was printed before the first list item, so a stray message ahead of "- "
    // stays out of the report. Without any item the note is empty.
    const std::size_t start = result.note.find("- ");
    result.note = start == std::string::npos ? "" : result.note.substr(start);
    return result;
}

// A value that does not start with a number reads as 0; main raises that to 1.
int EnvironmentInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

// Stops every program still running and removes the temporary folder.
void EndAndCleanUp(const fs::path& work) {
    // The programs are ended first, so they cannot write into the folder while it is being
    // removed.
    KillChildren();
    std::error_code error;
    fs::remove_all(work, error);
}

// The table's rows of start-up and memory, and the note that says how they were measured.
std::string StartUpRows(const StartUpResult& startUp) {
    // The median of the rounds' ratios, so it can differ from the quotient of the two medians
    // printed beside it. The verdict uses the unrounded value: 1.1004 is shown as 1.100 and still
    // misses the target.
    const double startUpRatio = Median(startUp.ratios);
    const double rssRatio = Median(startUp.rssRatios);
    std::ostringstream rows;
    rows << "| Start-up to window mapped (ms) | " << Format("%.1f", Median(startUp.gameMs)) << " | "
         << Format("%.1f", Median(startUp.referenceMs)) << " | " << Format("%.3f", startUpRatio)
         << " | ≤ 1.10 × | " << Verdict(startUpRatio <= 1.10) << " |\n";
    rows << "| Resident memory, window up (MiB) | " << Format("%.1f", Median(startUp.gameRss))
         << " | " << Format("%.1f", Median(startUp.referenceRss)) << " | "
         << Format("%.3f", rssRatio) << " | ≤ 1.10 × | " << Verdict(rssRatio <= 1.10) << " |\n";
    return rows.str();
}

std::string StartUpNote(const StartUpResult& startUp, int rounds) {
    std::ostringstream note;
    // The 2 warm-up rounds and the 500 ms are written out in this text, so it has to be changed
    // together with kWarmUpRounds and kSettle in MeasureStartUp.
    note << "- Start-up: from the moment the benchmark starts the process to the X server's "
            "MapNotify of its top-level window (matched by `_NET_WM_PID`), on a private Xvfb "
            "without a window manager; median of "
         << rounds << " rounds, each starting the game and the reference once in alternating "
         << "order, after 2 rounds that only warm the caches. The ratio is the median of the "
            "rounds' ratios. Windows mapped: Corvil "
         << startUp.gameWidth << "×" << startUp.gameHeight << ", reference "
         << startUp.referenceWidth << "×" << startUp.referenceHeight << " px.\n"
         << "- Memory: `VmRSS` 500 ms after the window was mapped, in the same rounds.\n";
    return note.str();
}

}  // namespace

constexpr const char* kCoreNote =
    "- The core: Google Benchmark, median of 7 repetitions. A hint solves the puzzle whole each "
    "time: on a dealt puzzle over 1000 of a fixed seed in turn, and on the hardest board. Puzzle "
    "codes over 1000 dealt puzzles in turn; the code found after 1 MiB of words of its alphabet "
    "and Japanese text.\n";

// Usage: corvil_bench [RESULTS_FILE | --start-up | --core]
// With --start-up, measures start-up and memory alone and prints their rows; with --core, the
// core's speed alone.
// CORVIL_BENCH_ROUNDS (start-up rounds, 61) and CORVIL_BENCH_CLOCK_SECONDS (60) shorten a trial.
int main(int argc, char* argv[]) {
    const bool startUpOnly = argc > 1 && std::string_view(argv[1]) == "--start-up";
    if (argc > 1 && std::string_view(argv[1]) == "--core") {
        std::printf("%s\n%s", CoreRows(MeasureCore(argv[0])).c_str(), kCoreNote);
        return 0;
    }
    // One start varies by a tenth or more on a busy machine: 61 rounds put the median ratio within
    // about two hundredths.
    const int rounds = std::max(1, EnvironmentInt("CORVIL_BENCH_ROUNDS", 61));
    const int clockSeconds = std::max(1, EnvironmentInt("CORVIL_BENCH_CLOCK_SECONDS", 60));
    constexpr int kIdleRounds = 3;
    constexpr double kIdleSeconds = 10;
    constexpr int kClockRuns = 3;

    std::string pattern = (fs::temp_directory_path() / "corvil-bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("cannot make a temporary folder");
    }
    const fs::path work = pattern;
    std::atexit(KillChildren);
    const fs::path log = work / "programs.log";

    // Copies in a folder of their own, so that the game's settings file is a temporary one.
    fs::create_directories(work / "game");
    const Program game{"corvil", work / "game" / "corvil"};
    const Program reference{"reference", work / "game" / "reference"};
    fs::copy_file(CORVIL_GAME, game.path);
    fs::copy_file(CORVIL_REFERENCE, reference.path);

    std::fprintf(stderr, "start-up and memory: %d rounds...\n", rounds);
    StartUpResult startUp;
    IdleResult idle;
    {
        XServer server;
        Environment environment(work, server.display());
        startUp = MeasureStartUp(server, environment, game, reference, rounds, log);
        if (startUpOnly) {
            std::printf("%s\n%s", StartUpRows(startUp).c_str(),
                        StartUpNote(startUp, rounds).c_str());
            EndAndCleanUp(work);
            return 0;
        }
        std::fprintf(stderr, "idle cost: %d rounds of %.0f s...\n", kIdleRounds, kIdleSeconds);
        idle = MeasureIdle(server, environment, game, reference, kIdleRounds, kIdleSeconds, log);
    }
    std::fprintf(stderr, "the clock, idle: %d runs of %d s...\n", kClockRuns, clockSeconds);
    const std::vector<ClockRun> idleClock =
        MeasureClock(work, CORVIL_CLOCK_RUN, kClockRuns, clockSeconds, false, log);
    std::fprintf(stderr, "the clock, a tile held and every core busy: %d runs of %d s...\n",
                 kClockRuns, clockSeconds);
    const std::vector<ClockRun> busyClock =
        MeasureClock(work, CORVIL_CLOCK_RUN, kClockRuns, clockSeconds, true, log);
    std::fprintf(stderr, "the core...\n");
    const std::map<std::string, double> core = MeasureCore(argv[0]);
    std::fprintf(stderr, "the attack history...\n");
    const RecordsRows records = MeasureRecords(CORVIL_RECORDS_BENCH, work / "records");
    std::fprintf(stderr, "the records window...\n");
    const RecordsRows recordsWindow =
        MeasureRecords(CORVIL_RECORDS_WINDOW_BENCH, work / "records-window");

    // The table.
    const double idleCpu = Median(idle.gameCpuMs);
    const double idleWakeups = Median(idle.gameWakeups);
    constexpr double kCpuNoiseMs = 10;  // one scheduler tick over the whole 10 s
    std::ostringstream table;
    table << "| Measure | Corvil | Reference | Ratio | Target | Verdict |\n"
          << "| --- | ---: | ---: | ---: | --- | --- |\n"
          << StartUpRows(startUp);
    table << "| Idle CPU time over " << kIdleSeconds << " s (ms) | " << Format("%.2f", idleCpu)
          << " | " << Format("%.2f", Median(idle.referenceCpuMs)) << " | – | ≤ " << kCpuNoiseMs
          << " ms (noise) | " << Verdict(idleCpu <= kCpuNoiseMs) << " |\n";
    table << "| Idle wake-ups per second | " << Format("%.2f", idleWakeups) << " | "
          << Format("%.2f", Median(idle.referenceWakeups)) << " | – | < 1 | "
          << Verdict(idleWakeups < 1) << " |\n";
    const auto clockRow = [&](const char* name, const std::vector<ClockRun>& runs) {
        std::vector<double> readings, errors, latest;
        int skipped = 0;
        bool held = true;
        for (const ClockRun& run : runs) {
            readings.push_back(run.reading);
            errors.push_back(run.reading - run.ideal);
            latest.push_back(run.latestTickMs);
            skipped += run.skipped;
            held = held && run.held;
        }
        const double error = Median(errors);
        double worst = 0;
        for (const double e : errors) {
            worst = std::max(worst, std::abs(e));
        }
        table << "| Clock after " << clockSeconds << " s of wall time, " << name << " (s) | "
              << Format("%.1f", Median(readings)) << " | – | – | within 0.1 s | "
              << Verdict(worst <= 0.1 + 1e-6) << " (median error " << Format("%+.1f", error)
              << " s, worst " << Format("%.1f", worst) << " s; latest tick "
              << Format("%.1f", Median(latest)) << " ms; " << skipped << " ticks skipped"
              << (name[0] == 'a' && !held ? "; **the drag was not held**" : "") << ") |\n";
    };
    clockRow("idle", idleClock);
    clockRow("a tile held, every core busy", busyClock);
    table << CoreRows(core);
    table << records.rows << recordsWindow.rows;

    utsname system{};
    uname(&system);
    std::ostringstream report;
    report << "# Benchmark results\n\n"
           << "Measured on " << Today() << " by `scripts/bench`, on a machine with "
           << std::thread::hardware_concurrency() << " cores (" << CpuModel() << "), Linux "
           << system.release << ".\n\n"
           << table.str() << "\n"
           << StartUpNote(startUp, rounds)
           << "- Idle cost: game and reference open side by side, left alone for " << kIdleSeconds
           << " s from 1 s after their windows were mapped; CPU time from "
              "every thread's `schedstat`, wake-ups as every thread's voluntary and involuntary "
              "context switches; median of "
           << kIdleRounds << " rounds.\n"
           << "- The clock: the main window on the real event loop (`corvil_bench_clock`), a time "
              "attack started through its menu handler and read from `Label5` half a tick after "
              "the countdown plus "
           << clockSeconds
           << " s of wall time; the error is the reading minus the whole tenths of "
              "wall time since the countdown ended. "
           << kClockRuns
           << " runs at once, each on its own Xvfb; in the second case each holds a "
              "tile in a drag by a left press that is never released, with one busy "
              "loop per core running. \"Latest tick\" is the largest lateness of a "
              "tick against its ideal moment.\n"
           << kCoreNote << records.note << recordsWindow.note;
    std::printf("%s", report.str().c_str());
    if (argc > 1) {
        std::ofstream(argv[1]) << report.str();
    }

    EndAndCleanUp(work);
    return 0;
}
