// Shared pieces of the window tests: a fixed random source, a game in a temporary folder, and
// ways to answer the modal loops (drags, menus, message boxes) that the game waits in.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/puzzle.h"
#include "core/random_source.h"
#include "core/zoom.h"
#include "settings/settings_file.h"
#include "settings/settings_paths.h"
#include "ui/Form1.h"
#include "ui/layout.h"
#include "ui/program_look.h"

namespace corvil::test {

// Always 0: every puzzle is 0 ＋ 5, 1 ＋ 6, …, solved by tile s in slot s.
class ZeroRandom final : public RandomSource {
  public:
    double Next() override { return 0; }
};

// A game whose settings file lies in a folder of its own, and whose end and beeps only count.
class GameInTempFolder {
  public:
    explicit GameInTempFolder(const std::string& settings = {}) {
        if (!settings.empty()) {
            std::ofstream(settingsFile()) << settings;
        }
    }

    // `firstPuzzle` as a code on the command line gives it.
    std::unique_ptr<Form1> MakeForm(const std::optional<Puzzle>& firstPuzzle = std::nullopt) {
        ApplyFonts();
        Form1Options options;
        options.firstPuzzle = firstPuzzle;
        options.executable = executable();
        options.endProcess = [this] { ++endCount; };
        options.beep = [this] { ++beepCount; };
        options.random = std::make_unique<ZeroRandom>();
        // Each reading a tenth after the last: every tick the tests give comes on time.
        options.monotonicNow = [this] { return now += kTenth; };
        if (today) {
            options.today = today;
        }
        auto form = std::make_unique<Form1>(std::move(options));
        // The tests tick the clock themselves.
        form->findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(24 * 3600 * 1000);
        return form;
    }

    std::filesystem::path executable() const {
        return std::filesystem::path(folder_.path().toStdString()) / "corvil";
    }
    std::filesystem::path settingsFile() const { return SettingsFileBeside(executable()); }
    std::string Read(const char* key) const { return ReadIniString(settingsFile(), "Data", key); }

    int endCount = 0;
    int beepCount = 0;
    // The local date each attack's start reads, when a test fixes it.
    std::function<std::string()> today;
    MonotonicTime now{};

  private:
    QTemporaryDir folder_;
};

template <typename Widget>
Widget* Find(const QObject& parent, const QString& name) {
    auto* widget = parent.findChild<Widget*>(name);
    if (!widget) {
        qFatal("no control named %s", qPrintable(name));
    }
    return widget;
}

inline QWidget* Control(const QWidget& form, const QString& name) {
    return Find<QWidget>(form, name);
}

// Runs `step` once the event loop next turns, from inside whatever modal loop is running then.
inline void Soon(std::function<void()> step) {
    QTimer::singleShot(0, qApp, std::move(step));
}

// Runs `answer` on the next modal widget (message box or dialog) to open. The poll stops when
// it has answered, or when the caller deletes it.
inline QPointer<QTimer> WhenModalOpens(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->deleteLater();
            poll->stop();
            answer(modal);
        }
    });
    poll->start(5);
    return poll;
}

// Runs `answer` on the popup menu once it is open, as WhenModalOpens does.
inline QPointer<QTimer> WhenPopupOpens(std::function<void(QMenu*)> answer) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            poll->deleteLater();
            poll->stop();
            answer(menu);
        }
    });
    poll->start(5);
    return poll;
}

// A data table of one row a zoom step, its column of that name.
inline void AddZoomStepRows(const char* column = "zoom") {
    QTest::addColumn<int>(column);
    for (const int zoom : kZoomSteps) {
        QTest::addRow("%d %%", zoom) << zoom;
    }
}

// Chooses an item of the popup menu, by name, as the keyboard would.
inline void ChooseFromPopup(const QString& name) {
    WhenPopupOpens([name](QMenu* menu) {
        QAction* item = menu->findChild<QAction*>(name);
        if (!item) {
            qFatal("no menu item named %s", qPrintable(name));
        }
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

inline void SendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses tile `tile` at `grab` (its own pixels), drags it so that the grab point comes to
// `target` (client pixels of the form) and releases it there. When the tiles are locked there
// is no drag, and the moves go to the tile as to any control.
inline void DragTile(QWidget& form, int tile, QPoint target, QPoint grab = {8, 8}) {
    QWidget* picture = Control(form, QStringLiteral("Picture2(%1)").arg(tile));
    QTimer::singleShot(0, picture, [&form, picture, target] {
        const QPoint local = picture->mapFrom(&form, target);
        SendMouse(picture, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
        SendMouse(picture, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
    });
    SendMouse(picture, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(picture, QEvent::MetaCall);
}

inline constexpr int kTwipsPerPixel = 15;

// A point well inside slot s, in client pixels.
inline QPoint InsideSlot(int s) {
    const TwipPoint corner = layout::kSlotCorners[s];
    return QPoint(corner.x, corner.y) / kTwipsPerPixel + QPoint(9, 9);
}

inline void RightPressOn(QWidget* target, QPoint at = {3, 3}) {
    SendMouse(target, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
}

inline void StartAttack(Form1& form) {
    ChooseFromPopup(QStringLiteral("mTimeA"));
    RightPressOn(&form, {3, 100});
}

inline void Ticks(Form1& form, int count) {
    for (int tick = 0; tick < count; ++tick) {
        form.Timer1Timer();
    }
}

// Puts tile s in slot s, the solution of every puzzle of the zero random source, and checks.
inline void SolveAndCheck(Form1& form) {
    for (int s = 0; s < kSlotCount; ++s) {
        DragTile(form, s, InsideSlot(s));
    }
    QTest::mouseClick(Control(form, QStringLiteral("Command1")), Qt::LeftButton);
}

}  // namespace corvil::test
