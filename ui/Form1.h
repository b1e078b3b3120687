// The main window: it wires its parts together (the board, the attack's controls, the input
// translation, the place and zoom, the settings, the records window), and it starts the game up
// and shuts it down.
#pragma once

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QWidget>

#include "core/board_input.h"
#include "core/game.h"
#include "core/game_session.h"
#include "core/puzzle.h"
#include "core/random_source.h"
#include "core/time_attack.h"
#include "game_settings/game_settings.h"
#include "records/attack_recorder.h"
#include "records/daily_results.h"
#include "records/records_database.h"
#include "settings/settings_paths.h"

namespace corvil {

class Announcer;
class AttackControls;
class BoardControls;
class InputTranslator;
class RecordsWindow;
class RecordsWindowLife;
class WindowPlace;
class frmMenu;

struct Form1Options {
    // Whose settings file the window reads and writes.
    std::filesystem::path executable = RunningExecutable();
    // Ends the process at once, once the position is saved.
    std::function<void()> endProcess = [] { std::_Exit(0); };
    // The puzzles' random source; by default one seeded from the clock.
    std::unique_ptr<RandomSource> random;
    // The first puzzle, as a code on the command line names it; by default one dealt at random.
    std::optional<Puzzle> firstPuzzle;
    // The desktop's short beep, for an input that the locked tiles or a running attack refuse.
    std::function<void()> beep = [] { QApplication::beep(); };
    // The local calendar date, "YYYY-MM-DD", read at each attack's start: the daily attack's
    // puzzles are that date's.
    std::function<std::string()> today = [] {
        return records::LocalDate(std::chrono::system_clock::now());
    };
    // The monotonic clock that the time attack's clock follows: the one that counts a suspended
    // machine's sleep too, which the attack's clock must not leave out.
    std::function<MonotonicTime()> monotonicNow = [] {
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return std::chrono::duration_cast<MonotonicTime>(std::chrono::seconds(now.tv_sec) +
                                                         std::chrono::nanoseconds(now.tv_nsec));
    };
};

class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(Form1Options options = {});
    ~Form1() override;

    const Game& game() const { return session_->game(); }
    frmMenu& menuForm() const { return *frmMenu_; }

    // The handlers of the controls' events.
    void Command1Click();
    void Command2Click();
    void Timer1Timer();
    void mTimeAClick();
    void mDailyAClick();

    // Writes the window's position and zoom to the settings file, as the shut-down does, and
    // goes on.
    void SavePosition();

    // The game's history of attacks, opened on first use: not before the window is shown.
    records::RecordsDatabase& recordsDatabase();
    // Opens the records window, or brings the open one to the front: there is one at a time.
    void ShowRecords();
    RecordsWindow* recordsWindow() const;
    // Opens the list of keys, modal, as the About box opens.
    void ShowHelp();

  signals:
    // After each attack the window tried to store, whether it was stored or not.
    void attackRecorded();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    // Gives the window and every control its size, place and font at the zoom.
    void LayOut();
    // Draws every window of the game at the next zoom step.
    void ChangeZoom(ZoomChange change);
    GameHooks Hooks();
    void StartUp(std::unique_ptr<RandomSource> random, const StartupSettings& stored);
    void ShowMessage(const std::string& message);
    // The end of a daily attack, once stored: its time, the day's result or a replay, the streak,
    // and the line to copy.
    void ShowDailyEnd(const AttackEvent& end);
    // Shows the board, the time attack and the marks as they stand now, and hands a screen
    // reader the words for what the last operations changed.
    void ShowState();
    // The one way out of the program, whichever road leads to it (the close box, "終了" through
    // the menu form, a request of the desktop's session): the place is saved, the other forms
    // close, an attack under way is kept as abandoned and the process ends, all once.
    void ShutDown();

    Form1Options options_;
    GameSettings settings_;
    std::unique_ptr<WindowPlace> place_;
    std::unique_ptr<BoardControls> board_;
    std::unique_ptr<AttackControls> attack_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<BoardInput> input_;
    std::unique_ptr<records::AttackRecorder> recorder_;
    std::unique_ptr<frmMenu> frmMenu_;
    InputTranslator* translator_ = nullptr;
    Announcer* announcer_ = nullptr;
    bool shuttingDown_ = false;
    // Last, so that the records window goes first: it reads the database and the best time.
    std::unique_ptr<RecordsWindowLife> records_;
};

}  // namespace corvil
