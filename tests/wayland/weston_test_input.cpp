// A Weston plug-in for the Wayland tests: a seat whose pointer a test moves and presses through a
// Unix socket, and the places where the compositor shows each client's surfaces.
//
// Weston's headless back end has no input devices at all, and a Wayland client cannot make input
// for itself, so this plug-in plays the part of the mouse: its events reach the game through the
// compositor exactly as a real pointer's do, with their serials, focus and implicit grab.
//
// Loaded with `weston --modules=PATH/corvil_weston_test_input.so`; it listens on the socket named
// by CORVIL_WESTON_INPUT in weston's environment. One command a line, one reply each:
//   motion X Y       pointer to the global point (X, Y)             -> "ok"
//   button CODE 1|0  press (1) or release (0) a Linux button code   -> "ok"
//   views            "view PID X Y WIDTH HEIGHT" for each surface on screen, topmost first,
//                    X and Y its top-left corner in global coordinates; then "end"
// Anything else gets "error ...".
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include <libweston/libweston.h>
#include <weston/weston.h>

// Exported by libweston-10 for its back ends and its own test plug-in, but declared only in a
// header that Debian does not install; these are that library's signatures.
extern "C" {
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* compositor,
                      const char* name);
int weston_seat_init_pointer(struct weston_seat* seat);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void weston_seat_release(struct weston_seat* seat);
void notify_motion_absolute(struct weston_seat* seat, const struct timespec* time, double x,
                            double y);
void notify_button(struct weston_seat* seat, const struct timespec* time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_pointer_frame(struct weston_seat* seat);
}

namespace {

struct TestInput;

// Leads from the compositor's destroy signal back to the plug-in's state.
struct DestroyListener {
    wl_listener listener;  // first, so that a pointer to it is a pointer to the whole
    TestInput* input;
};

struct TestInput {
    DestroyListener destroyed{};
    weston_compositor* compositor = nullptr;
    weston_seat seat{};
    std::string socketPath;
    int listening = -1;
    wl_event_source* listeningSource = nullptr;
    int connection = -1;
    wl_event_source* connectionSource = nullptr;
    std::string received;
};

timespec Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

void Send(const TestInput& input, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = write(input.connection, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // the test has gone; its end closes the connection
        }
        sent += static_cast<std::size_t>(n);
    }
}

std::string Views(const TestInput& input) {
    std::ostringstream reply;
    weston_view* view = nullptr;
    wl_list_for_each(view, &input.compositor->view_list, link) {
        weston_surface* surface = view->surface;
        if (surface->resource == nullptr || surface->width <= 0 || surface->height <= 0) {
            continue;
        }
        pid_t pid = 0;
        wl_client_get_credentials(wl_resource_get_client(surface->resource), &pid, nullptr,
                                  nullptr);
        float x = 0;
        float y = 0;
        weston_view_to_global_float(view, 0, 0, &x, &y);
        reply << "view " << pid << ' ' << std::lround(x) << ' ' << std::lround(y) << ' '
              << surface->width << ' ' << surface->height << '\n';
    }
    reply << "end\n";
    return reply.str();
}

std::string Run(TestInput& input, const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    const timespec now = Now();
    if (command == "motion") {
        double x = 0;
        double y = 0;
        if (!(words >> x >> y)) {
            return "error motion needs X Y\n";
        }
        notify_motion_absolute(&input.seat, &now, x, y);
        notify_pointer_frame(&input.seat);
        return "ok\n";
    }
    if (command == "button") {
        int code = 0;
        int pressed = 0;
        if (!(words >> code >> pressed)) {
            return "error button needs CODE 1|0\n";
        }
        notify_button(&input.seat, &now, code,
                      pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        notify_pointer_frame(&input.seat);
        return "ok\n";
    }
    if (command == "views") {
        return Views(input);
    }
    return "error unknown command: " + command + "\n";
}

void CloseConnection(TestInput& input) {
    if (input.connectionSource) {
        wl_event_source_remove(input.connectionSource);
        input.connectionSource = nullptr;
    }
    if (input.connection >= 0) {
        close(input.connection);
        input.connection = -1;
    }
    input.received.clear();
}

int OnConnectionData(int fd, uint32_t mask, void* data) {
    auto& input = *static_cast<TestInput*>(data);
    char buffer[4096];
    const ssize_t n = (mask & WL_EVENT_READABLE) ? read(fd, buffer, sizeof buffer) : 0;
    if (n <= 0) {
        CloseConnection(input);
        return 0;
    }
    input.received.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = input.received.find('\n')) != std::string::npos) {
        const std::string line = input.received.substr(0, end);
        input.received.erase(0, end + 1);
        Send(input, Run(input, line));
    }
    return 0;
}

int OnConnect(int fd, uint32_t, void* data) {
    auto& input = *static_cast<TestInput*>(data);
    const int connection = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
        return 0;
    }
    CloseConnection(input);  // one test at a time: the newest wins
    input.connection = connection;
    input.connectionSource =
        wl_event_loop_add_fd(wl_display_get_event_loop(input.compositor->wl_display), connection,
                             WL_EVENT_READABLE, OnConnectionData, &input);
    return 0;
}

void OnCompositorDestroyed(wl_listener* listener, void*) {
    TestInput* input = reinterpret_cast<DestroyListener*>(listener)->input;
    CloseConnection(*input);
    if (input->listeningSource) {
        wl_event_source_remove(input->listeningSource);
    }
    if (input->listening >= 0) {
        close(input->listening);
        unlink(input->socketPath.c_str());
    }
    weston_seat_release(&input->seat);
    delete input;
}

}  // namespace

extern "C" WL_EXPORT int wet_module_init(weston_compositor* compositor, int*, char**) {
    const char* path = std::getenv("CORVIL_WESTON_INPUT");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) {
        weston_log("corvil test input: CORVIL_WESTON_INPUT must name a socket to create\n");
        return -1;
    }
    std::strcpy(address.sun_path, path);
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0 ||
        bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listening, 1) != 0) {
        weston_log("corvil test input: cannot listen on %s: %s\n", path, std::strerror(errno));
        if (listening >= 0) {
            close(listening);
        }
        return -1;
    }

    auto* input = new TestInput;
    input->compositor = compositor;
    input->socketPath = path;
    input->listening = listening;
    weston_seat_init(&input->seat, compositor, "corvil-test");
    weston_seat_init_pointer(&input->seat);
    weston_seat_init_keyboard(&input->seat, nullptr);
    input->listeningSource = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display),
                                                  listening, WL_EVENT_READABLE, OnConnect, input);
    input->destroyed.input = input;
    input->destroyed.listener.notify = OnCompositorDestroyed;
    wl_signal_add(&compositor->destroy_signal, &input->destroyed.listener);
    weston_log("corvil test input: listening on %s\n", path);
    return 0;
}
