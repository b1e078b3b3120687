// The main window: the board, the equations, the score and the clock, and the game's start-up
// and shut-down.
#pragma once

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <QPoint>
#include <QWidget>

#include "core/game.h"
#include "core/game_session.h"
#include "core/random_source.h"
#include "core/tile_placement.h"
#include "settings/settings_file.h"
#include "ui/twips.h"

class QLabel;
class QPushButton;
class QTimer;

namespace corvil {

class PictureBox;
class SlotRecordBox;
class frmMenu;

struct Form1Options {
    // Whose settings file the window reads and writes.
    std::filesystem::path executable = RunningExecutable();
    // Ends the process at once, once the position is saved.
    std::function<void()> endProcess = [] { std::_Exit(0); };
    // The puzzles' random source; by default one seeded from the clock.
    std::unique_ptr<RandomSource> random;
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

    // Writes the window's position to the settings file, as the shut-down does, and goes on.
    void SavePosition();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    GameHooks Hooks();
    void StartUp();
    // Places the window as the settings say, or centred, and gives the stored best time.
    std::int32_t PlaceWindowAndReadBestTime();
    void NudgeEquationLabels();
    void SetUpTilesAndSlots();

    void TilePress(int tile, int button, QPoint pressedAt);
    TileCorner DragTile(int tile, QPoint grabbedAt);
    void OpenPopup();
    void ShowMessage(const std::string& message);
    // Shows the board and the time attack as they stand now.
    void ShowState();

    Form1Options options_;
    const TwipScale scale_;
    // Made first, seeded once, and handed to the session at start-up.
    std::unique_ptr<RandomSource> random_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<frmMenu> frmMenu_;

    QLabel* Label1 = nullptr;
    std::array<PictureBox*, kTileCount> Picture2{};
    std::array<SlotRecordBox*, kSlotCount> Text1{};
    std::array<PictureBox*, kSlotCount> Picture1{};
    std::array<QLabel*, kEquationCount> Label2{};
    std::array<QLabel*, kEquationCount> Label3{};
    std::array<QLabel*, kEquationCount> Label4{};
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QTimer* Timer1 = nullptr;
};

}  // namespace corvil
