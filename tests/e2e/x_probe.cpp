// corvil_x_probe: tells the X tests about states that no standard tool shows.
//
// Usage: corvil_x_probe sync WINDOW [SECONDS]
//          returns once the client that owns the window has handled every event sent to it
//          before (a move, a click), by _NET_WM_PING round trips; WINDOW is decimal or
//          0x-hexadecimal, SECONDS how long to wait for each answer (default 10)
//        corvil_x_probe keyboard-grabbed
//          succeeds when another client holds the keyboard, as an open menu does
// Exits 0 when so, 1 when not (no answer in time, the window gone), 2 on bad usage.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

class Pinger {
  public:
    Pinger(xcb_connection_t* connection, xcb_window_t window)
        : connection_(connection),
          window_(window),
          root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
          protocols_(Atom(connection, "WM_PROTOCOLS")),
          ping_(Atom(connection, "_NET_WM_PING")) {
        // A client answers a ping by sending it back to the root window, for those who listen
        // there for structure (Qt) or substructure (others) notices.
        const std::uint32_t mask =
            XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    }

    // Sends one ping and waits for its answer.
    bool RoundTrip(std::uint32_t stamp, Clock::duration patience) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = protocols_;
        message.data.data32[0] = ping_;
        message.data.data32[1] = stamp;
        message.data.data32[2] = window_;
        xcb_generic_error_t* error = xcb_request_check(
            connection_, xcb_send_event_checked(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                                                reinterpret_cast<const char*>(&message)));
        if (error != nullptr) {
            std::fprintf(stderr, "corvil_x_probe: window 0x%x is gone\n", window_);
            std::free(error);
            return false;
        }
        const auto deadline = Clock::now() + patience;
        while (true) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool answer = IsAnswer(event, stamp);
                std::free(event);
                if (answer) {
                    return true;
                }
            }
            if (xcb_connection_has_error(connection_)) {
                std::fprintf(stderr, "corvil_x_probe: lost the X server\n");
                return false;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                std::fprintf(stderr, "corvil_x_probe: no answer from window 0x%x\n", window_);
                return false;
            }
            pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&readable, 1, static_cast<int>(left.count()));
        }
    }

  private:
    bool IsAnswer(const xcb_generic_event_t* event, std::uint32_t stamp) const {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        return message->type == protocols_ && message->format == 32 &&
               message->data.data32[0] == ping_ && message->data.data32[1] == stamp &&
               message->data.data32[2] == window_;
    }

    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_window_t root_;
    xcb_atom_t protocols_;
    xcb_atom_t ping_;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: corvil_x_probe sync WINDOW [SECONDS]\n"
                 "       corvil_x_probe keyboard-grabbed\n");
    return 2;
}

// A momentary grab of our own fails with AlreadyGrabbed while another client holds one. Called
// once the menu's client has settled (after a sync), so that it cannot collide with its grab.
bool KeyboardGrabbed(xcb_connection_t* connection) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_grab_keyboard_reply_t* reply =
        xcb_grab_keyboard_reply(connection,
                                xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    const bool ours = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    const bool theirs = reply != nullptr && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    std::free(reply);
    if (ours) {
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
    return theirs;
}

bool Sync(xcb_connection_t* connection, xcb_window_t window, double seconds) {
    Pinger pinger(connection, window);
    const auto patience =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // A client answers while it reads its events, in order; Qt applies some of them, a move
    // among them, later in the same turn of its event loop. The second ping goes out only once
    // the first is answered, so it is read in a later turn (unless events that came after the
    // first kept that turn going), by when all the first turn read has been applied.
    const std::uint32_t stamp = static_cast<std::uint32_t>(getpid()) << 1;
    return pinger.RoundTrip(stamp, patience) && pinger.RoundTrip(stamp + 1, patience);
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string command = argc > 1 ? argv[1] : "";
    unsigned long window = 0;
    double seconds = 10.0;
    if (command == "sync" && (argc == 3 || argc == 4)) {
        char* end = nullptr;
        window = std::strtoul(argv[2], &end, 0);
        if (argc == 4) {
            seconds = std::strtod(argv[3], nullptr);
        }
        if (*end != '\0' || window == 0 || window > 0xffffffffUL || !(seconds > 0)) {
            return Usage();
        }
    } else if (command != "keyboard-grabbed" || argc != 2) {
        return Usage();
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "corvil_x_probe: cannot connect to the display\n");
        return 1;
    }
    const bool so = command == "sync" ? Sync(connection, static_cast<xcb_window_t>(window), seconds)
                                      : KeyboardGrabbed(connection);
    xcb_disconnect(connection);
    return so ? 0 : 1;
}
