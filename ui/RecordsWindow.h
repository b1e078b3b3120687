// The records window: the summary, the chart and the table of every time attack, with the CSV
// export and the clearing of the history.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QPersistentModelIndex>
#include <QWidget>

#include "core/zoom.h"
#include "records/attack_statistics.h"
#include "records/records_database.h"

class QFormLayout;
class QLabel;
class QPushButton;
class QTableView;

namespace corvil {

class Announcer;
class AttackChart;
class AttackTableModel;

class RecordsWindow : public QWidget {
    Q_OBJECT

  public:
    // Asks where to save a file: the chosen path, or an empty one when the player cancelled.
    using ChooseSaveFile = std::function<QString(QWidget* parent, const QString& caption,
                                                 const QString& suggested, const QString& filter)>;

    // The best time in tenths as the game keeps it, which the history never decides; nothing
    // when there is none.
    using BestTime = std::function<std::optional<std::int32_t>()>;

    RecordsWindow(records::RecordsDatabase& database, BestTime bestTime, QWidget* parent = nullptr);
    ~RecordsWindow() override;

    // Reads the history again and shows it, or what is wrong with the database.
    void Reload();
    // Reads it now for the next showing, which then reads nothing more: a window about to open is
    // sized to what it will show.
    void ReadForShowing();
    // Shows `attack`, just stored, without reading the rest again; reads everything again when
    // it does not follow the attacks shown (another file, or another copy's attacks between).
    void AddStored(const records::AttackRecord& attack);
    void ExportCsv();
    // Asks first; a yes deletes every recorded attack.
    void ClearRecords();
    // Copies the line to share of the daily attack on the table's current row, and says so.
    void CopyResultLine();

    // The desktop's file dialog unless replaced.
    void SetChooseSaveFile(ChooseSaveFile choose) { chooseSaveFile_ = std::move(choose); }
    const AttackTableModel& model() const { return *model_; }

    // The size its texts want at the zoom, every column of the table in view.
    QSize sizeHint() const override;
    // That size, as far as `area` holds it with a frame of `frame` around it.
    QSize SizeWithin(const QRect& area, QMargins frame) const;

  signals:
    // The player asked for another zoom, which every window of the game takes.
    void zoomRequested(ZoomChange change);

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    QLabel* AddSummaryRow(QFormLayout* form, const char* name, std::string_view caption);
    void ShowProblem();
    // The summary and the buttons, for the attacks the table holds.
    void ShowFigures();
    void ShowSummary(const records::AttackSummary& summary);
    void SizeTableToFont();
    void SortByCurrentColumn();
    void ShowStatus(const QString& status);
    // The daily attacks' streaks, as of today's local date.
    void ShowStreaks();
    // The copy button, for the attack on the current row.
    void ShowCopyable();

    records::RecordsDatabase& database_;
    BestTime bestTime_;
    ChooseSaveFile chooseSaveFile_;
    bool readable_ = false;
    bool readForShowing_ = false;
    int tableWidth_ = 0;  // every column and the scroll bar
    int filesSeen_ = 0;   // the database's count when the table was read
    // The newest attack's row, selected while the table had no keyboard, to make current when
    // it takes it.
    QPersistentModelIndex currentOnFocus_;

    QLabel* problemLine_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QLabel* run_ = nullptr;
    QLabel* won_ = nullptr;
    QLabel* best_ = nullptr;
    QLabel* median_ = nullptr;
    QLabel* mean_ = nullptr;
    QLabel* meanOfLastTen_ = nullptr;
    QLabel* bestSoFar_ = nullptr;
    QLabel* currentStreak_ = nullptr;
    QLabel* longestStreak_ = nullptr;
    AttackChart* chart_ = nullptr;
    AttackTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* copyResult_ = nullptr;
    Announcer* announcer_ = nullptr;
};

}  // namespace corvil
