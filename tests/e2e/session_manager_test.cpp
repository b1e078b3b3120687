// The real game under a real X session manager: a small one, written for this test with libSM,
// that registers the game, asks it to save (a checkpoint, then a logout) and tells it to end.
//
// Usage: corvil_session_manager_test PATH/TO/corvil, on an X display, from a clean environment.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Before the X headers, whose macros (Bool, Status) would clash with its names.
#include <gtest/gtest.h>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "settings/settings_paths.h"

extern char** environ;

namespace corvil {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for a sanitized build to start on a busy machine; a healthy game answers in ms.
constexpr auto kAnswerWait = 30s;

fs::path gameExecutable;

// Accepts connections from this machine's own Unix sockets only, without an ICE authority file.
Bool AcceptLocal(char* hostName) {
    return hostName != nullptr && std::string(hostName).starts_with("local/");
}

// libICE's own handlers end the process on a broken connection; here a game that goes away is
// what the test watches for.
void IgnoreIoError(IceConn) {}
void IgnoreIceError(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void IgnoreSmsError(SmsConn, Bool, int, unsigned long, int, int, SmPointer) {}

// The session manager's side of one client: what the game has told it so far.
struct ClientRecord {
    SmsConn connection = nullptr;
    bool registered = false;
    int savesDone = 0;
    bool lastSaveSucceeded = false;
    bool closed = false;
};

class TinySessionManager {
  public:
    TinySessionManager() {
        IceSetIOErrorHandler(IgnoreIoError);
        IceSetErrorHandler(IgnoreIceError);
        SmsSetErrorHandler(IgnoreSmsError);
        char error[256] = "";
        if (!SmsInitialize("corvil-test", "1", NewClient, this, AcceptLocal, sizeof error, error)) {
            problem_ = std::string("SmsInitialize: ") + error;
            return;
        }
        if (!IceListenForConnections(&listenerCount_, &listeners_, sizeof error, error)) {
            problem_ = std::string("IceListenForConnections: ") + error;
            return;
        }
        for (int index = 0; index < listenerCount_; ++index) {
            IceSetHostBasedAuthProc(listeners_[index], AcceptLocal);
            char* address = IceGetListenConnectionString(listeners_[index]);
            if (std::string(address).starts_with("local/")) {
                networkIds_ += (networkIds_.empty() ? "" : ",") + std::string(address);
            }
            free(address);
        }
        if (networkIds_.empty()) {
            problem_ = "no local ICE listener (is /tmp/.ICE-unix writable?)";
        }
    }
    TinySessionManager(const TinySessionManager&) = delete;
    TinySessionManager& operator=(const TinySessionManager&) = delete;
    ~TinySessionManager() {
        if (client_.connection != nullptr && !client_.closed) {
            IceConn ice = SmsGetIceConnection(client_.connection);
            SmsCleanUp(client_.connection);
            IceSetShutdownNegotiation(ice, False);
            IceCloseConnection(ice);
        }
        if (listeners_ != nullptr) {
            IceFreeListenObjs(listenerCount_, listeners_);
        }
    }

    const std::optional<std::string>& problem() const { return problem_; }
    // The value of SESSION_MANAGER that leads a client here.
    const std::string& networkIds() const { return networkIds_; }
    const ClientRecord& client() const { return client_; }

    // Serves the listeners and the client until `done` holds; false when `limit` runs out first.
    bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::vector<pollfd> watched;
            for (int index = 0; index < listenerCount_; ++index) {
                watched.push_back({IceGetListenConnectionNumber(listeners_[index]), POLLIN, 0});
            }
            if (ice_ != nullptr) {
                watched.push_back({IceConnectionNumber(ice_), POLLIN, 0});
            }
            if (poll(watched.data(), watched.size(), 50) <= 0) {
                continue;
            }
            for (int index = 0; index < listenerCount_; ++index) {
                if (watched[index].revents != 0) {
                    Accept(listeners_[index]);
                }
            }
            if (ice_ != nullptr && watched.back().revents != 0 && !accepting_) {
                Process();
            }
        }
        return true;
    }

    // Requests to the client; the test asks only while the client is connected.
    void SaveYourself(int saveType, bool shutdown, int interactStyle) {
        SmsSaveYourself(client_.connection, saveType, shutdown ? True : False, interactStyle,
                        False);
    }
    void Die() { SmsDie(client_.connection); }

  private:
    void Accept(IceListenObj listener) {
        IceAcceptStatus status{};
        IceConn ice = IceAcceptConnection(listener, &status);
        if (ice == nullptr || ice_ != nullptr) {
            if (ice != nullptr) {
                IceCloseConnection(ice);  // one client is all this test expects
            }
            return;
        }
        ice_ = ice;
        // The connection's set-up runs as messages, like everything after it.
        accepting_ = true;
        while (IceConnectionStatus(ice_) == IceConnectPending) {
            if (IceProcessMessages(ice_, nullptr, nullptr) == IceProcessMessagesIOError) {
                break;
            }
        }
        accepting_ = false;
        if (IceConnectionStatus(ice_) != IceConnectAccepted) {
            IceCloseConnection(ice_);
            ice_ = nullptr;
        }
    }

    void Process() {
        const IceProcessMessagesStatus status = IceProcessMessages(ice_, nullptr, nullptr);
        if (status == IceProcessMessagesIOError) {
            SmsCleanUp(client_.connection);
            IceSetShutdownNegotiation(ice_, False);
            IceCloseConnection(ice_);
        }
        if (status != IceProcessMessagesSuccess) {
            ice_ = nullptr;
            client_.closed = true;
        }
    }

    static Status NewClient(SmsConn connection, SmPointer self, unsigned long* mask,
                            SmsCallbacks* callbacks, char**) {
        auto* manager = static_cast<TinySessionManager*>(self);
        manager->client_ = ClientRecord{};
        manager->client_.connection = connection;
        callbacks->register_client = {RegisterClient, self};
        callbacks->interact_request = {InteractRequest, self};
        callbacks->interact_done = {InteractDone, self};
        callbacks->save_yourself_request = {SaveYourselfRequest, self};
        callbacks->save_yourself_phase2_request = {SaveYourselfPhase2Request, self};
        callbacks->save_yourself_done = {SaveYourselfDone, self};
        callbacks->close_connection = {CloseConnection, self};
        callbacks->set_properties = {SetProperties, self};
        callbacks->delete_properties = {DeleteProperties, self};
        callbacks->get_properties = {GetProperties, self};
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
                SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
                SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        return 1;
    }

    static Status RegisterClient(SmsConn connection, SmPointer self, char* previousId) {
        free(previousId);
        char* id = SmsGenerateClientID(connection);
        SmsRegisterClientReply(connection, id);
        free(id);
        static_cast<TinySessionManager*>(self)->client_.registered = true;
        // What the protocol asks of a manager for a client new to the session.
        SmsSaveYourself(connection, SmSaveLocal, False, SmInteractStyleNone, False);
        return 1;
    }

    static void InteractRequest(SmsConn connection, SmPointer, int) { SmsInteract(connection); }
    static void InteractDone(SmsConn, SmPointer, Bool) {}
    static void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
    static void SaveYourselfPhase2Request(SmsConn connection, SmPointer) {
        SmsSaveYourselfPhase2(connection);
    }
    static void SaveYourselfDone(SmsConn, SmPointer self, Bool success) {
        ClientRecord& client = static_cast<TinySessionManager*>(self)->client_;
        ++client.savesDone;
        client.lastSaveSucceeded = success != False;
    }
    static void CloseConnection(SmsConn connection, SmPointer self, int count, char** reasons) {
        SmFreeReasons(count, reasons);
        auto* manager = static_cast<TinySessionManager*>(self);
        manager->client_.closed = true;
        IceConn ice = SmsGetIceConnection(connection);
        SmsCleanUp(connection);
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
    }
    static void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
        for (int index = 0; index < count; ++index) {
            SmFreeProperty(properties[index]);
        }
        free(properties);
    }
    static void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
        for (int index = 0; index < count; ++index) {
            free(names[index]);
        }
        free(names);
    }
    static void GetProperties(SmsConn connection, SmPointer) {
        SmsReturnProperties(connection, 0, nullptr);
    }

    std::optional<std::string> problem_;
    int listenerCount_ = 0;
    IceListenObj* listeners_ = nullptr;
    std::string networkIds_;
    IceConn ice_ = nullptr;
    bool accepting_ = false;
    ClientRecord client_;
};

// The game, started with the session manager's address; ended by the test if it is still running.
class Game {
  public:
    explicit Game(const std::string& sessionManager) {
        std::vector<std::string> environment{"SESSION_MANAGER=" + sessionManager};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (!std::string(*entry).starts_with("SESSION_MANAGER=")) {
                environment.emplace_back(*entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = gameExecutable.string();
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            pid_ = -1;
        }
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() {
        if (Running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    bool Running() {
        if (pid_ <= 0 || status_) {
            return false;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            return false;
        }
        return true;
    }
    bool EndedCleanly() const {
        return status_ && WIFEXITED(*status_) && WEXITSTATUS(*status_) == 0;
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

fs::path SettingsFile() {
    return SettingsFileBeside(gameExecutable);
}

// The window's position as the settings file holds it: whole twips, or "" when it is not there.
std::string StoredPosition() {
    const std::string left = ReadIniString(SettingsFile(), "Data", "XPOS");
    const std::string top = ReadIniString(SettingsFile(), "Data", "YPOS");
    const std::regex twips("-?[0-9]+");
    if (!std::regex_match(left, twips) || !std::regex_match(top, twips)) {
        return "";
    }
    return left + "," + top;
}

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(manager_.problem()) << *manager_.problem();
        fs::remove(SettingsFile());
        game_.emplace(manager_.networkIds());
        ASSERT_TRUE(game_->started()) << "could not start " << gameExecutable;
        // Registered, and the first save that a new client is asked for answered.
        const bool joined = manager_.ServeUntil(
            [this] { return manager_.client().savesDone == 1 || !game_->Running(); }, kAnswerWait);
        ASSERT_TRUE(joined) << "the game did not join the session in time";
        ASSERT_TRUE(game_->Running()) << "the game ended on joining the session";
        ASSERT_TRUE(manager_.client().registered);
        // That save is of the session's own state only: nothing goes to the settings file.
        EXPECT_FALSE(fs::exists(SettingsFile()));
    }

    // Asks for a save and waits for its answer; the game must answer it and go on running.
    void Save(bool shutdown, int interactStyle) {
        const int answered = manager_.client().savesDone;
        manager_.SaveYourself(SmSaveBoth, shutdown, interactStyle);
        const bool done = manager_.ServeUntil(
            [&] {
                return manager_.client().savesDone > answered || manager_.client().closed ||
                       !game_->Running();
            },
            kAnswerWait);
        ASSERT_TRUE(done) << "no answer to the save in time";
        if (manager_.client().closed) {
            // A game that leaves without an answer is on its way out: see that it is.
            manager_.ServeUntil([this] { return !game_->Running(); }, kAnswerWait);
        }
        ASSERT_TRUE(game_->Running()) << "the game ended inside the save";
        ASSERT_EQ(manager_.client().savesDone, answered + 1) << "the game left the session";
        EXPECT_TRUE(manager_.client().lastSaveSucceeded);
    }

    void DieAndWait() {
        manager_.Die();
        const bool ended = manager_.ServeUntil([this] { return !game_->Running(); }, kAnswerWait);
        ASSERT_TRUE(ended) << "the game did not end when the session told it to";
        EXPECT_TRUE(game_->EndedCleanly());
    }

    TinySessionManager manager_;
    std::optional<Game> game_;
};

// A checkpoint with no logout: the game writes its position, answers and plays on. The logout
// that follows saves again, and the session's end then runs the shut-down, position and all.
TEST_F(SessionTest, ACheckpointSavesThePositionAndTheGamePlaysOn) {
    ASSERT_NO_FATAL_FAILURE(Save(/*shutdown=*/false, SmInteractStyleNone));
    EXPECT_NE(StoredPosition(), "") << "the checkpoint did not write the position";

    fs::remove(SettingsFile());
    ASSERT_NO_FATAL_FAILURE(Save(/*shutdown=*/true, SmInteractStyleAny));
    EXPECT_NE(StoredPosition(), "") << "the logout's save did not write the position";

    fs::remove(SettingsFile());
    ASSERT_NO_FATAL_FAILURE(DieAndWait());
    EXPECT_NE(StoredPosition(), "") << "the end of the session did not write the position";
}

// The session may also end a game it never asked to save.
TEST_F(SessionTest, TheSessionsEndRunsTheShutDown) {
    ASSERT_NO_FATAL_FAILURE(DieAndWait());
    EXPECT_NE(StoredPosition(), "") << "the end of the session did not write the position";
}

}  // namespace
}  // namespace corvil

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH/TO/corvil\n", argv[0]);
        return 2;
    }
    corvil::gameExecutable = std::filesystem::absolute(argv[1]);
    // A write to a game that has just gone must fail, not end the test.
    signal(SIGPIPE, SIG_IGN);
    return RUN_ALL_TESTS();
}
