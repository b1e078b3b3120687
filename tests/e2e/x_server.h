// A private X server for the C++ tests and the benchmark, started by the shared shell helper.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

namespace corvil::testing_support {

// Runs `x_session.bash serve`, which prints the display once the server accepts connections and
// ends the server when the pipe to its standard input closes: with this object, or with the
// process, however it ends.
class PrivateXServer {
  public:
    // `screens` as the helper's XS_SCREENS: "1280x1024", or several sizes side by side.
    explicit PrivateXServer(const std::string& screens,
                            std::chrono::milliseconds patience = std::chrono::seconds(30)) {
        int toServer[2];
        int fromServer[2];
        if (pipe2(toServer, O_CLOEXEC) != 0) {
            failure_ = "no pipe";
            return;
        }
        if (pipe2(fromServer, O_CLOEXEC) != 0) {
            close(toServer[0]);
            close(toServer[1]);
            failure_ = "no pipe";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toServer[0], 0);
            dup2(fromServer[1], 1);
            execl("/bin/bash", "bash", CORVIL_X_SESSION, "serve", screens.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toServer[0]);
        close(fromServer[1]);
        input_ = toServer[1];
        if (pid_ < 0) {
            close(fromServer[0]);
            failure_ = "cannot fork";
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + patience;
        std::string line;
        char c = 0;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd readable{fromServer[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) != 1 ||
                read(fromServer[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            line += c;
        }
        close(fromServer[0]);
        if (c != '\n' || line.size() < 2 || line[0] != ':') {
            failure_ = "no X server started (" CORVIL_X_SESSION " says why above)";
            return;
        }
        display_ = line;
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer() {
        if (input_ >= 0) {
            close(input_);
        }
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
        }
    }

    // Why there is no server, or nothing once it runs.
    const std::optional<std::string>& failure() const { return failure_; }
    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::string display_;
    std::optional<std::string> failure_;
};

}  // namespace corvil::testing_support
