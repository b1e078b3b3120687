// The records window: the summary, the chart and the table of every time attack, with the CSV
// export and the clearing of the history.
#include "ui/RecordsWindow.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/numeric_text.h"
#include "core/time_attack.h"
#include "records/attack_statistics.h"
#include "records/csv_export.h"
#include "records/daily_results.h"
#include "records/whole_file.h"
#include "ui/Announcer.h"
#include "ui/AttackChart.h"
#include "ui/AttackTableModel.h"
#include "ui/WindowZoom.h"
#include "ui/program_look.h"
#include "ui/records_captions.h"
#include "ui/save_file_dialog.h"
#include "ui/screen_fit.h"
#include "ui/window_services.h"
#include "ui/zoom_input.h"

namespace corvil {

namespace {

namespace text = caption::records;

QString Seconds(std::optional<std::int32_t> tenths) {
    return tenths ? QtText(text::kSeconds).arg(QString::fromStdString(TenthsAsSeconds(*tenths)))
                  : QtText(text::kNone);
}

// A mean of tenths to the tenth, as every other time.
QString Seconds(std::optional<double> tenths) {
    return Seconds(tenths ? std::optional(records::RoundedTenths(*tenths)) : std::nullopt);
}

// Qt's message box wraps a line wider than its own limit at any break Unicode allows, which in
// Japanese falls inside words: each line of the text is given its whole width instead, as far as
// the screen holds it.
void KeepLinesWhole(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) {
        return;
    }
    const QFontMetrics metrics(box.font());
    int widest = 0;
    for (const QString& line : box.text().split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const int room = AvailableArea(box).width() * 3 / 4;
    label->setMinimumWidth(
        std::min(widest + label->margin() * 2 + metrics.averageCharWidth(), room));
}

// The accessible name joins caption and value, so it has to be renewed with the text or a screen
// reader would announce the old figure. The caption comes from the property that AddSummaryRow
// stores on the label.
void SetFigure(QLabel* figure, const QString& value) {
    figure->setText(value);
    figure->setAccessibleName(
        QtText(text::kSummaryItem).arg(figure->property("caption").toString(), value));
}

}  // namespace

RecordsWindow::RecordsWindow(records::RecordsDatabase& database, BestTime bestTime, QWidget* parent)
    : QWidget(parent, Qt::Window),
      database_(database),
      bestTime_(std::move(bestTime)),
      chooseSaveFile_(ChooseSaveFileWithDialog) {
    setObjectName(QStringLiteral("RecordsWindow"));
    setWindowTitle(QtText(text::kTitle));
    setWindowIcon(ProgramIcon());
    // Every text of the window follows this one font, the chart's and the table's too, at the
    // zoom of the game's windows, which it follows while it is open.
    const WindowZoom& zoom = WindowZoom::Instance();
    setFont(zoom.Font(fonts::kRecords));
    BuildControls();
    SizeTableToFont();
    resize(sizeHint());
    // Its place and size at the zoom are its owner's to give, once the controls have measured
    // themselves in the new font.
    connect(&zoom, &WindowZoom::changed, this,
            [this] { setFont(WindowZoom::Instance().Font(fonts::kRecords)); });
}

RecordsWindow::~RecordsWindow() = default;

void RecordsWindow::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    problemLine_ = new QLabel(this);
    problemLine_->setObjectName(QStringLiteral("problemLine"));
    problemLine_->setWordWrap(true);
    problemLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Bold and nothing else of its own, so that it follows the window's font.
    QFont bold;
    bold.setBold(true);
    problemLine_->setFont(bold);
    problemLine_->hide();
    layout->addWidget(problemLine_);

    auto* top = new QHBoxLayout;
    auto* summary = new QFormLayout;
    summary->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    run_ = AddSummaryRow(summary, "summaryRun", text::kRun);
    won_ = AddSummaryRow(summary, "summaryWon", records::OutcomeWords(records::AttackOutcome::Won));
    best_ = AddSummaryRow(summary, "summaryBest", text::kBest);
    median_ = AddSummaryRow(summary, "summaryMedian", text::kMedian);
    mean_ = AddSummaryRow(summary, "summaryMean", text::kMean);
    meanOfLastTen_ = AddSummaryRow(summary, "summaryMeanOfLastTen", text::kMeanOfLastTen);
    bestSoFar_ = AddSummaryRow(summary, "summaryBestSoFar", text::kBestSoFar);
    currentStreak_ = AddSummaryRow(summary, "summaryCurrentStreak", text::kCurrentStreak);
    longestStreak_ = AddSummaryRow(summary, "summaryLongestStreak", text::kLongestStreak);
    // Beside the streaks it shares, where it widens nothing.
    copyResult_ = new QPushButton(QtText(text::kCopyResult), this);
    copyResult_->setObjectName(QStringLiteral("copyResultButton"));
    connect(copyResult_, &QPushButton::clicked, this, &RecordsWindow::CopyResultLine);
    summary->addRow(copyResult_);
    top->addLayout(summary);
    chart_ = new AttackChart(this);
    top->addWidget(chart_, 1);
    layout->addLayout(top);

    model_ = new AttackTableModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("attackTable"));
    table_->setAccessibleName(QtText(text::kTableName));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the buttons; the arrow keys walk its cells.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Rows of one height, so that a hundred thousand of them are laid out without measuring each.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSortingEnabled(true);
    table_->sortByColumn(AttackTableModel::Date, Qt::DescendingOrder);
    table_->installEventFilter(this);
    layout->addWidget(table_, 2);

    auto* bottom = new QHBoxLayout;
    statusLine_ = new QLabel(this);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    statusLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLine_->setWordWrap(true);  // a long path wraps rather than widening the window
    bottom->addWidget(statusLine_, 1);
    export_ = new QPushButton(QtText(text::kExport), this);
    export_->setObjectName(QStringLiteral("exportButton"));
    connect(export_, &QPushButton::clicked, this, &RecordsWindow::ExportCsv);
    bottom->addWidget(export_);
    clear_ = new QPushButton(QtText(text::kClear), this);
    clear_->setObjectName(QStringLiteral("clearButton"));
    connect(clear_, &QPushButton::clicked, this, &RecordsWindow::ClearRecords);
    bottom->addWidget(clear_);
    layout->addLayout(bottom);

    // Ctrl with the wheel zooms over the table too, rather than paging it.
    new ZoomInput(*this, {table_->viewport()},
                  [this](ZoomChange change) { emit zoomRequested(change); });

    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowCopyable(); });
    announcer_ = new Announcer(this);

    setTabOrder(table_, copyResult_);
    setTabOrder(copyResult_, export_);
    setTabOrder(export_, clear_);
}

// Returns the label for the value, which stays empty until ShowSummary fills it. Its name is an
// object name for lookup, not text for the player.
QLabel* RecordsWindow::AddSummaryRow(QFormLayout* form, const char* name,
                                     std::string_view caption) {
    auto* figure = new QLabel(this);
    figure->setObjectName(QLatin1String(name));
    figure->setProperty("caption", QtText(caption));
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* label = new QLabel(QtText(caption), this);
    label->setBuddy(figure);
    form->addRow(label, figure);
    return figure;
}

void RecordsWindow::ReadForShowing() {
    Reload();
    readForShowing_ = true;
}

void RecordsWindow::Reload() {
    // Read anew each time: what a database that cannot be written still holds is shown, with the
    // line that says why nothing more is stored; a history that cannot be read is not shown at
    // all, rather than shown as it last was. What was shown goes first, so that a large history
    // is never held twice.
    chart_->SetBars({});
    model_->SetHistory({});
    records::AttackHistory history;
    readable_ = records::ReadHistory(database_, history);
    filesSeen_ = database_.filesSeen();
    ShowProblem();
    chart_->SetBars(history.ChartBars());
    model_->SetHistory(std::move(history));
    ShowFigures();
    if (model_->rowCount() > 0) {
        table_->setCurrentIndex(model_->index(0, 0));
    }
}

void RecordsWindow::AddStored(const records::AttackRecord& attack) {
    const records::AttackHistory& held = model_->history();
    // Another file at the path, or rows stored by another copy in between: read it all.
    if (!readable_ || database_.filesSeen() != filesSeen_ ||
        (!held.empty() && attack.id != held.back().id + 1) || (held.empty() && attack.id != 1)) {
        Reload();
        return;
    }
    // The newest attack is the one to look at, as when the window opens. Without the keyboard,
    // the table only selects it: a current cell that changed would be told to a screen reader as
    // the focus, away from the game the player plays in; it becomes current when the table
    // takes the keyboard.
    const QModelIndex added = model_->index(model_->AddAttack(attack), 0);
    if (table_->hasFocus()) {
        table_->setCurrentIndex(added);
    } else {
        table_->selectionModel()->select(
            added, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        currentOnFocus_ = added;
    }
    // Scrolled to once the table has laid out its new row, which it leaves to a timer of its own:
    // a timer started after that one runs after it. Laying the table out at once would cost
    // tens of milliseconds over a million attacks.
    auto* scroll = new QTimer(table_);
    scroll->setSingleShot(true);
    connect(scroll, &QTimer::timeout, table_, [this, scroll, row = QPersistentModelIndex(added)] {
        if (row.isValid()) {
            table_->scrollTo(row);
        }
        scroll->deleteLater();
    });
    scroll->start(0);
    if (attack.outcome == records::AttackOutcome::Won) {
        const std::vector<records::ChartBar>& bars = chart_->bars();
        chart_->AddBar(model_->history().BarOf(
            model_->history().size() - 1,
            bars.empty() ? std::nullopt : std::optional(bars.back().bestSoFarTenths)));
    }
    ShowProblem();
    ShowFigures();
}

void RecordsWindow::ShowProblem() {
    const records::RecordsState state = database_.state();
    const QString problem = QString::fromStdString(database_.problem());
    QString line;
    if (state != records::RecordsState::Ready || !problem.isEmpty()) {
        line = QtText(text::kCannotStore).arg(problem);
    } else if (!readable_) {
        line = QtText(text::kCannotRead);
    }
    problemLine_->setText(line);
    problemLine_->setVisible(!line.isEmpty());
}

void RecordsWindow::ShowFigures() {
    ShowSummary(model_->history().Summary());
    ShowStreaks();
    ShowCopyable();
    const bool any = model_->rowCount() > 0;
    export_->setEnabled(readable_ && any);
    clear_->setEnabled(readable_ && database_.state() == records::RecordsState::Ready && any);
}

void RecordsWindow::ShowSummary(const records::AttackSummary& summary) {
    const bool known = readable_;
    const QString none = QtText(text::kNone);
    SetFigure(run_, known ? QString::number(summary.run) : none);
    SetFigure(won_, known ? QString::number(summary.won) : none);
    SetFigure(best_, Seconds(summary.bestTenths));
    SetFigure(median_, Seconds(summary.medianTenths));
    SetFigure(mean_, Seconds(summary.meanTenths));
    SetFigure(meanOfLastTen_, Seconds(summary.meanOfLastTenTenths));
    // Written as the menu writes it, which keeps the game's own form of a time.
    const std::optional<std::int32_t> bestSoFar = bestTime_ ? bestTime_() : std::nullopt;
    SetFigure(bestSoFar_,
              bestSoFar ? QtText(text::kSeconds)
                              .arg(QString::fromStdString(FormatTenths(NumberText(*bestSoFar))))
                        : none);
}

void RecordsWindow::ShowStreaks() {
    const std::vector<records::AttackRecord> daily = model_->history().DailyAttacks();
    const std::string today = records::LocalDate(std::chrono::system_clock::now());
    const auto days = [this](int count) {
        return readable_ ? QtText(text::kDays).arg(count) : QtText(text::kNone);
    };
    SetFigure(currentStreak_, days(records::CurrentStreak(daily, today)));
    SetFigure(longestStreak_, days(records::LongestStreak(daily)));
}

void RecordsWindow::ShowCopyable() {
    const QModelIndex current = table_->currentIndex();
    copyResult_->setEnabled(current.isValid() &&
                            model_->AttackAt(current.row()).kind == AttackKind::Daily);
}

void RecordsWindow::CopyResultLine() {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid() || model_->AttackAt(current.row()).kind != AttackKind::Daily) {
        QApplication::beep();
        announcer_->Announce(QtText(text::kNotDaily));
        return;
    }
    const records::AttackRecord attack = model_->AttackAt(current.row());
    const bool replay = model_->ReplayAt(current.row());
    // The streak that the day's result made on its own day.
    const int streak =
        replay ? 0 : records::CurrentStreak(model_->history().DailyAttacks(), attack.localDate);
    const QString line = QString::fromStdString(records::ResultLine(attack, replay, streak));
    QGuiApplication::clipboard()->setText(line);
    const QString said = QtText(text::kCopied).arg(line);
    ShowStatus(said);
    announcer_->Announce(said);
}

void RecordsWindow::ExportCsv() {
    const QString chosen = chooseSaveFile_(this, QtText(text::kExport),
                                           QDir::home().filePath(QtText(text::kExportFileName)),
                                           QtText(text::kExportFilter));
    if (chosen.isEmpty()) {
        return;
    }
    // Newest first, as the database lists them.
    const records::AttackHistory& history = model_->history();
    std::string csv = records::CsvHeader();
    for (std::size_t index = history.size(); index-- > 0;) {
        records::AppendCsvRow(csv, history.Record(index));
    }
    // Written beside and then put in place, so that a failed export leaves no half file.
    if (const int error = records::WriteWholeFile(chosen.toStdString(), csv); error != 0) {
        ShowStatus(QtText(text::kNotExported).arg(QtText(records::SystemErrorWords(error))));
        return;
    }
    ShowStatus(QtText(text::kExported).arg(QDir::toNativeSeparators(chosen)));
}

void RecordsWindow::ClearRecords() {
    QMessageBox box(QMessageBox::Question, QtText(text::kTitle), QtText(text::kClearQuestion),
                    QMessageBox::Yes | QMessageBox::No, this);
    WindowZoom::Instance().ApplyDefaultFont(box);
    KeepLinesWhole(box);
    box.button(QMessageBox::Yes)->setText(QtText(text::kClearYes));
    box.button(QMessageBox::No)->setText(QtText(text::kClearNo));
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes) {
        return;
    }
    const bool cleared = database_.Clear();
    Reload();
    if (cleared) {
        ShowStatus(QtText(text::kCleared));
    }
}

void RecordsWindow::ShowStatus(const QString& status) {
    statusLine_->setText(status);
}

void RecordsWindow::showEvent(QShowEvent* event) {
    // Read for this showing already when the window was sized to open with what it shows.
    if (!std::exchange(readForShowing_, false)) {
        Reload();
    }
    QWidget::showEvent(event);
    table_->setFocus();
}

void RecordsWindow::changeEvent(QEvent* event) {
    // The pointer is null while the constructor sets the first font.
    if (event->type() == QEvent::FontChange && table_) {
        SizeTableToFont();
    }
    QWidget::changeEvent(event);
}

void RecordsWindow::SizeTableToFont() {
    const QFontMetrics metrics(table_->font());
    const int padding = metrics.horizontalAdvance(QStringLiteral("00"));
    table_->verticalHeader()->setDefaultSectionSize(metrics.height() + metrics.height() / 2);
    // Each column as wide as its header or its widest possible text, whichever is wider.
    const QString widest[AttackTableModel::ColumnCount] = {
        QStringLiteral("1000000"),
        QStringLiteral("0000-00-00 00:00:00"),
        QtText(records::OutcomeWords(records::AttackOutcome::TimeUp)),
        QStringLiteral("1000.0"),
        QStringLiteral("1000.0"),
        QStringLiteral("1000.0"),
        QStringLiteral("1000.0"),
        QtText(records::kReplayWords),
    };
    const QFontMetrics headerMetrics(table_->horizontalHeader()->font());
    // Summed as set: the last column, stretched to the window, reads back wider.
    int width = 0;
    for (int column = 0; column < AttackTableModel::ColumnCount; ++column) {
        const QString header =
            model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int columnWidth = std::max(metrics.horizontalAdvance(widest[column]),
                                         headerMetrics.horizontalAdvance(header) + padding) +
                                padding;
        table_->setColumnWidth(column, columnWidth);
        // The last column, stretched, takes what the window leaves it: the kind, which came
        // last, asks the window for no more room than the times did.
        if (column != AttackTableModel::Kind) {
            width += columnWidth;
        }
    }
    tableWidth_ =
        width + table_->verticalScrollBar()->sizeHint().width() + table_->frameWidth() * 2;
    updateGeometry();
}

QSize RecordsWindow::sizeHint() const {
    const QMargins margins = layout()->contentsMargins();
    return QWidget::sizeHint().expandedTo({tableWidth_ + margins.left() + margins.right(), 0});
}

QSize RecordsWindow::SizeWithin(const QRect& area, QMargins frame) const {
    // A screen too small for every column leaves the table to scroll.
    return sizeHint().boundedTo(area.size().shrunkBy(frame)).expandedTo(minimumSizeHint());
}

// Sees a key when the focused control has not used it. Escape with a modifier is passed on like
// any other key.
void RecordsWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool RecordsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::FocusIn && currentOnFocus_.isValid()) {
        table_->setCurrentIndex(std::exchange(currentOnFocus_, {}));
    }
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            CopyResultLine();
            return true;
        }
        // Enter sorts by the current cell's column, as a click on its header does.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            SortByCurrentColumn();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RecordsWindow::SortByCurrentColumn() {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) {
        return;
    }
    // As the header's click does: the sorted column turns round, another takes the model's first
    // order for it.
    const QHeaderView* header = table_->horizontalHeader();
    const int column = current.column();
    Qt::SortOrder order = Qt::AscendingOrder;
    if (header->sortIndicatorSection() == column) {
        order = header->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                   : Qt::AscendingOrder;
    } else {
        order = model_->headerData(column, Qt::Horizontal, Qt::InitialSortOrderRole)
                    .value<Qt::SortOrder>();
    }
    table_->sortByColumn(column, order);
    table_->scrollTo(table_->currentIndex());
}

}  // namespace corvil
