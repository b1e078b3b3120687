// The game played natively on Wayland: the real main window on Qt's wayland platform, in a real
// Weston, driven by the pointer of the test's Weston plug-in, with screenshots taken by Weston.
//
// Usage: corvil_wayland_play INPUT_SOCKET SCREENSHOT_DIR
// Runs inside a Weston started with the plug-in (weston_test_input.cpp) and --debug, which lets
// weston-screenshooter take pictures. What it exercises: the window's surface as the compositor
// shows it, pointer events that come through the compositor (enter, motion, buttons, the implicit
// grab of a drag, the serial that lets the popup menu take its grab), the popup as an xdg popup,
// the About box as a second top-level, and the close. It prints "ok: ..." for each check that
// holds and "FAIL: ..." for one that does not; the exit status is 0 only when every check held.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "tests/ui/ui_test_support.h"
#include "ui/frmMenu.h"
#include "ui/layout.h"
#include "ui/menu_tree.h"

namespace corvil::test {

namespace {

// Linux's button codes, as the compositor takes them.
constexpr int kLeft = 0x110;
constexpr int kRight = 0x111;

constexpr int kStepSeconds = 10;  // the longest wait for any one state

int failures = 0;

void Passed(const std::string& what) {
    std::printf("ok: %s\n", what.c_str());
    std::fflush(stdout);
}

void Check(bool holds, const std::string& what) {
    std::printf("%s: %s\n", holds ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!holds) {
        ++failures;
    }
}

[[noreturn]] void Abandon(const std::string& what) {
    std::printf("FAIL: %s\n", what.c_str());
    std::fflush(stdout);
    std::_Exit(1);
}

// The test plug-in's socket: the pointer, and where the compositor shows each surface.
class TestInput {
  public:
    struct View {
        pid_t pid;
        QRect place;  // global compositor coordinates
    };

    explicit TestInput(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket_ < 0 ||
            connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            Abandon("cannot reach the test plug-in at " + path);
        }
    }
    TestInput(const TestInput&) = delete;
    TestInput& operator=(const TestInput&) = delete;
    ~TestInput() { close(socket_); }

    void MoveTo(QPoint global) {
        Expect("motion " + std::to_string(global.x()) + " " + std::to_string(global.y()));
    }
    void Button(int code, bool pressed) {
        Expect("button " + std::to_string(code) + (pressed ? " 1" : " 0"));
    }
    std::vector<View> Views() {
        Send("views");
        std::vector<View> views;
        for (std::string line = Line(); line != "end"; line = Line()) {
            std::istringstream words(line);
            std::string word;
            View view{};
            int x = 0, y = 0, width = 0, height = 0;
            if (!(words >> word >> view.pid >> x >> y >> width >> height) || word != "view") {
                Abandon("the test plug-in answered \"" + line + "\" to views");
            }
            view.place = QRect(x, y, width, height);
            views.push_back(view);
        }
        return views;
    }

  private:
    void Send(const std::string& command) {
        const std::string line = command + "\n";
        if (write(socket_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            Abandon("cannot write to the test plug-in");
        }
    }
    void Expect(const std::string& command) {
        Send(command);
        if (const std::string reply = Line(); reply != "ok") {
            Abandon("the test plug-in answered \"" + reply + "\" to " + command);
        }
    }
    std::string Line() {
        std::size_t end;
        while ((end = pending_.find('\n')) == std::string::npos) {
            char buffer[4096];
            const ssize_t n = read(socket_, buffer, sizeof buffer);
            if (n <= 0) {
                Abandon("the test plug-in closed its socket");
            }
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
    }

    int socket_ = -1;
    std::string pending_;
};

// Steps that wait for a state, then act. They run from a timer, so they go on inside whatever
// modal loop the game is in (a drag, the menu, the About box), as a player's hand would.
class Script {
  public:
    // Waits until `ready` holds, reports it as `waitingFor`, then runs `act`.
    void Then(
        std::string waitingFor, std::function<bool()> ready, std::function<void()> act = [] {}) {
        steps_.push_back({std::move(waitingFor), std::move(ready), std::move(act)});
    }
    // Runs `act` as soon as the steps before it are done.
    void Now(std::function<void()> act) {
        steps_.push_back({{}, [] { return true; }, std::move(act)});
    }

    // Runs the steps; returns once the last has acted.
    void Run() {
        QTimer poll;
        QEventLoop loop;
        deadline_ = QDeadlineTimer(kStepSeconds * 1000);
        QObject::connect(&poll, &QTimer::timeout, [this, &loop] {
            while (!steps_.empty() && steps_.front().ready()) {
                const Step step = std::move(steps_.front());
                steps_.pop_front();
                deadline_ = QDeadlineTimer(kStepSeconds * 1000);
                if (!step.waitingFor.empty()) {
                    Passed(step.waitingFor);
                }
                step.act();
            }
            if (steps_.empty()) {
                loop.quit();
            } else if (deadline_.hasExpired()) {
                Abandon("waited " + std::to_string(kStepSeconds) + " s for " +
                        steps_.front().waitingFor);
            }
        });
        poll.start(10);
        loop.exec();
    }

  private:
    struct Step {
        std::string waitingFor;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::deque<Step> steps_;
    QDeadlineTimer deadline_;
};

// Where the compositor shows the client area of one of the game's top-level windows: the corner
// of the surface of that window's outer size, less the decoration Qt draws around it.
std::optional<QPoint> ClientCorner(TestInput& input, const QWidget& window) {
    if (!window.isVisible() || !window.windowHandle()) {
        return std::nullopt;
    }
    const QMargins margins = window.windowHandle()->frameMargins();
    const QSize outer = window.size().grownBy(margins);
    for (const TestInput::View& view : input.Views()) {
        if (view.pid == getpid() && view.place.size() == outer) {
            return view.place.topLeft() + QPoint(margins.left(), margins.top());
        }
    }
    return std::nullopt;
}

// The compositor's point for `local` in `widget`, once its window is on screen.
QPoint Global(TestInput& input, const QWidget& widget, QPoint local) {
    const std::optional<QPoint> corner = ClientCorner(input, *widget.window());
    if (!corner) {
        Abandon("no surface on screen for " + widget.window()->objectName().toStdString());
    }
    return *corner + widget.mapTo(widget.window(), local);
}

// A picture of the whole output, from Weston's screenshooter, kept in `folder` as `name`.png.
QImage Screenshot(const QString& folder, const QString& name) {
    QDir dir(folder);
    for (const QString& old : dir.entryList({QStringLiteral("wayland-screenshot-*.png")})) {
        dir.remove(old);
    }
    QProcess shooter;
    shooter.setWorkingDirectory(folder);
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(kStepSeconds * 1000) || shooter.exitCode() != 0) {
        Abandon("weston-screenshooter failed: " + shooter.readAllStandardError().toStdString());
    }
    const QStringList taken = dir.entryList({QStringLiteral("wayland-screenshot-*.png")});
    if (taken.size() != 1) {
        Abandon("weston-screenshooter left " + std::to_string(taken.size()) + " pictures");
    }
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    dir.remove(name + QStringLiteral(".png"));
    dir.rename(taken.front(), name + QStringLiteral(".png"));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// Points inside a tile that no digit touches: the inner corners of its sunken border and one
// near its top right.
const QPoint kTileSamples[] = {{2, 2}, {14, 14}, {13, 3}};

// How many of the tile samples of a tile whose corner is at `corner` (client pixels of the form,
// whose client area is at `clientCorner` on the output) show `colour`.
int SamplesShowing(const QImage& shot, QPoint clientCorner, QPoint corner, QRgb colour) {
    int showing = 0;
    for (const QPoint sample : kTileSamples) {
        const QPoint at = clientCorner + corner + sample;
        showing += shot.valid(at) && (shot.pixel(at) & 0xffffff) == (colour & 0xffffff);
    }
    return showing;
}
constexpr int kSampleCount = static_cast<int>(std::size(kTileSamples));

QRgb TileColour(int d) {
    const Rgb colour = layout::kTileColours[d];
    return qRgb(colour.red, colour.green, colour.blue);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int Play(const std::string& inputSocket, const QString& screenshots) {
    Check(QGuiApplication::platformName() == QLatin1String("wayland"),
          "Qt runs on its wayland platform (it is " +
              QGuiApplication::platformName().toStdString() + ")");
    TestInput input(inputSocket);
    // A stored place: under Wayland the compositor places the window, and the file stays as it is.
    const std::string stored = "[Data]\nXPOS=1500\nYPOS=3000\nMAX=123\n";
    GameInTempFolder folder(stored);
    std::unique_ptr<Form1> form = folder.MakeForm();
    QMenu* mpop = form->menuForm().mpop();
    QWidget* tile = Control(*form, QStringLiteral("Picture2(3)"));
    const QPoint home = tile->pos();
    const QPoint slot0 = Control(*form, QStringLiteral("Picture1(0)"))->pos();
    const QPoint grab(8, 8);
    const QPoint background(150, 40);  // between the tiles and the first equations
    const QPoint outOfTheWay(1023, 767);
    QPoint corner;
    QSize aboutOuter;

    const auto pointerOver = [&input](QWidget* widget, QPoint local) {
        input.MoveTo(Global(input, *widget, local));
    };
    const auto buttonsUp = [] { return QGuiApplication::mouseButtons() == Qt::NoButton; };
    const auto held = [](Qt::MouseButton button) {
        return [button] { return bool(QGuiApplication::mouseButtons() & button); };
    };
    const auto popupOpen = [&input, mpop] {
        return QApplication::activePopupWidget() == mpop && ClientCorner(input, *mpop);
    };
    const auto about = [] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return box && box->objectName() == QLatin1String("frm_Version") ? box : nullptr;
    };
    // Opens the popup over the background with the right button, then lets go of it.
    const auto openPopup = [&](Script& script) {
        script.Then(
            "the pointer over the window's background",
            [&] { return form->underMouse() && !tile->underMouse(); },
            [&] { input.Button(kRight, true); });
        script.Then("the popup menu on screen", popupOpen, [&] { input.Button(kRight, false); });
        script.Then("the right button up, the menu still open",
                    [&] { return buttonsUp() && popupOpen(); });
    };
    // Clicks the menu's item `name` with the left button.
    const auto choose = [&](Script& script, std::string_view name) {
        QAction* item = form->menuForm().Item(name);
        script.Then("the menu ready for " + std::string(name), popupOpen,
                    [&, item] { pointerOver(mpop, mpop->actionGeometry(item).center()); });
        script.Then(
            "the pointer on " + std::string(name),
            [mpop, item] { return mpop->activeAction() == item; },
            [&] { input.Button(kLeft, true); });
        script.Then("the left button down on " + std::string(name), held(Qt::LeftButton),
                    [&] { input.Button(kLeft, false); });
    };

    form->show();
    Script script;
    script.Then(
        "the window on screen", [&] { return bool(ClientCorner(input, *form)); },
        [&] { corner = *ClientCorner(input, *form); });
    script.Now([&] { input.MoveTo(outOfTheWay); });
    script.Then("Weston's screenshot showing every tile in its colour and a white slot frame", [&] {
        const QImage shot = Screenshot(screenshots, QStringLiteral("window"));
        for (int d = 0; d < kTileCount; ++d) {
            const QPoint at = Control(*form, QStringLiteral("Picture2(%1)").arg(d))->pos();
            if (SamplesShowing(shot, corner, at, TileColour(d)) != kSampleCount) {
                return false;
            }
        }
        return SamplesShowing(shot, corner, slot0, qRgb(255, 255, 255)) == kSampleCount;
    });

    // A drag, step by step: the tile follows the pointer while the button is held.
    script.Now([&] { pointerOver(tile, grab); });
    script.Then(
        "the pointer over tile 3", [&] { return tile->underMouse(); },
        [&] { input.Button(kLeft, true); });
    script.Then(
        "tile 3 held", [&] { return QWidget::mouseGrabber() == tile; },
        [&] { input.MoveTo(corner + slot0 + grab + QPoint(20, 10)); });
    script.Then(
        "tile 3 following the pointer", [&] { return tile->pos() == slot0 + QPoint(20, 10); },
        [&] { input.MoveTo(corner + slot0 + grab); });
    script.Then(
        "tile 3 over slot 0", [&] { return tile->pos() == slot0; },
        [&] { input.Button(kLeft, false); });
    script.Then("tile 3 let go in slot 0",
                [&] { return !QWidget::mouseGrabber() && form->game().board.slotText[0] == "3"; });
    script.Now([&] { input.MoveTo(outOfTheWay); });
    script.Then("Weston's screenshot showing tile 3 in slot 0 and not at home", [&] {
        const QImage shot = Screenshot(screenshots, QStringLiteral("dragged"));
        return SamplesShowing(shot, corner, slot0, TileColour(3)) == kSampleCount &&
               SamplesShowing(shot, corner, home, TileColour(3)) == 0;
    });

    // The About box from the popup menu, and closed with its button.
    script.Now([&] { pointerOver(form.get(), background); });
    openPopup(script);
    choose(script, menu::kAbout);
    script.Then(
        "the About box on screen", [&] { return about() && ClientCorner(input, *about()); },
        [&] {
            QDialog* box = about();
            aboutOuter = box->size().grownBy(box->windowHandle()->frameMargins());
            auto* ok = Find<QPushButton>(*box, QStringLiteral("Command1"));
            input.MoveTo(Global(input, *ok, ok->rect().center()));
        });
    script.Then(
        "the pointer on the About box's button",
        [&] {
            return about() && Find<QPushButton>(*about(), QStringLiteral("Command1"))->underMouse();
        },
        [&] { input.Button(kLeft, true); });
    script.Then(
        "the About box's button pressed",
        [&] {
            return about() && Find<QPushButton>(*about(), QStringLiteral("Command1"))->isDown();
        },
        [&] { input.Button(kLeft, false); });
    script.Then("the About box gone from the screen", [&] {
        if (about()) {
            return false;
        }
        for (const TestInput::View& view : input.Views()) {
            if (view.pid == getpid() && view.place.size() == aboutOuter) {
                return false;
            }
        }
        return true;
    });

    // "終了" from the popup ends the game.
    script.Now([&] { pointerOver(form.get(), background); });
    openPopup(script);
    choose(script, menu::kEnd);
    script.Then("the game's end", [&] { return folder.endCount > 0; });
    script.Run();

    Check(form->game().board.slotText[0] == "3" && form->game().board.tileLeft[3] == 120 &&
              form->game().board.tileTop[3] == 720,
          "the board holds tile 3 in slot 0");
    Check(!form->isVisible(), "\"終了\" closed the window");
    Check(ReadFile(folder.settingsFile()) == stored,
          "the settings file is as it was: a Wayland window has no place to keep");
    return failures == 0 ? 0 : 1;
}

}  // namespace corvil::test

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT_SOCKET SCREENSHOT_DIR\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    return corvil::test::Play(argv[1], QString::fromLocal8Bit(argv[2]));
}
