// Every recorded time attack as a table: its number, date, outcome, total and each puzzle's time.
#include "ui/AttackTableModel.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>

#include <QDateTime>

#include "core/numeric_text.h"
#include "records/daily_results.h"
#include "ui/program_look.h"
#include "ui/records_captions.h"

namespace corvil {

namespace {

namespace text = caption::records;

// The puzzle's own time, if the attack answered it.
std::optional<std::int32_t> PuzzleTime(const records::CompactAttack& attack, int column) {
    const auto n = static_cast<std::size_t>(column - AttackTableModel::Puzzle1);
    if (n >= attack.splitCount) {
        return std::nullopt;
    }
    return records::PuzzleTenths(attack.splitTenths, n);
}

// Sorted by a time, the won attacks stand first in either order, then those that reached the
// time, then the rest: an abandoned attack's short clock is no record.
bool IsTime(int column) {
    return column >= AttackTableModel::Total && column <= AttackTableModel::Puzzle3;
}

int TimeGroup(const records::CompactAttack& attack, int column) {
    if (attack.outcome == records::AttackOutcome::Won) {
        return 0;
    }
    return column == AttackTableModel::Total || PuzzleTime(attack, column) ? 1 : 2;
}

// Whether attack a comes before attack b in ascending order of the column.
bool Before(const records::CompactAttack& a, const records::CompactAttack& b, int column) {
    switch (column) {
        case AttackTableModel::Outcome:
            return a.outcome < b.outcome;
        case AttackTableModel::Total:
            return a.totalTenths < b.totalTenths;
        case AttackTableModel::Kind:
            // Each day's result before its replays.
            return std::tie(a.kind, a.replay) < std::tie(b.kind, b.replay);
        case AttackTableModel::Puzzle1:
        case AttackTableModel::Puzzle2:
        case AttackTableModel::Puzzle3: {
            const std::optional<std::int32_t> left = PuzzleTime(a, column);
            const std::optional<std::int32_t> right = PuzzleTime(b, column);
            return left && right && *left < *right;
        }
        default:
            return std::tie(a.startedSeconds, a.id) < std::tie(b.startedSeconds, b.id);
    }
}

}  // namespace

AttackTableModel::AttackTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void AttackTableModel::SetHistory(records::AttackHistory history) {
    beginResetModel();
    history_ = std::move(history);
    SortRows();
    endResetModel();
}

int AttackTableModel::AddAttack(const records::AttackRecord& attack) {
    history_.Append(attack);
    const int added = static_cast<int>(history_.size() - 1);
    // Before every attack it ties with: among equals the newest stands first, as in a sort.
    const auto place =
        std::lower_bound(rows_.begin(), rows_.end(), added,
                         [this](int row, int value) { return RowBefore(row, value); });
    const int row = static_cast<int>(place - rows_.begin());
    beginInsertRows({}, row, row);
    rows_.insert(place, added);
    endInsertRows();
    return row;
}

records::AttackRecord AttackTableModel::AttackAt(int row) const {
    return history_.Record(static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)]));
}

bool AttackTableModel::ReplayAt(int row) const {
    return history_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)])].replay;
}

int AttackTableModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children in a table, so a valid parent has no rows; the same holds for the
    // columns below.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AttackTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AttackTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto stored = static_cast<std::size_t>(rows_[static_cast<std::size_t>(index.row())]);
    const records::CompactAttack& attack = history_[stored];
    const int column = index.column();
    const bool isPuzzle = column >= Puzzle1 && column <= Puzzle3;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            switch (column) {
                case Number:
                    return static_cast<qulonglong>(stored + 1);
                case Date:
                    return LocalDateText(history_.StartedUtc(stored));
                case Outcome:
                    return QtText(records::OutcomeWords(attack.outcome));
                case Total:
                    return QString::fromStdString(TenthsAsSeconds(attack.totalTenths));
                case Kind:
                    return KindText(stored);
                default:
                    if (const std::optional<std::int32_t> time = PuzzleTime(attack, column)) {
                        return QString::fromStdString(TenthsAsSeconds(*time));
                    }
                    // An empty cell is read as a word rather than as silence.
                    return role == Qt::DisplayRole ? QString() : QtText(text::kNoSplit);
            }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                Qt::AlignVCenter |
                (IsTime(column) || column == Number ? Qt::AlignRight : Qt::AlignLeft));
        case kSortRole:
            switch (column) {
                case Number:
                    return static_cast<qulonglong>(stored + 1);
                case Date:
                    return QString::fromStdString(history_.StartedUtc(stored));
                case Outcome:
                    return static_cast<int>(attack.outcome);
                case Total:
                    return attack.totalTenths;
                case Kind:
                    return static_cast<int>(attack.kind) * 2 + (attack.replay ? 1 : 0);
                default:
                    if (isPuzzle) {
                        if (const std::optional<std::int32_t> time = PuzzleTime(attack, column)) {
                            return *time;
                        }
                    }
                    return {};
            }
        default:
            return {};
    }
}

QVariant AttackTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // A first click on a header sorts the attacks newest first and the times fastest first.
    if (role == Qt::InitialSortOrderRole && orientation == Qt::Horizontal) {
        return QVariant::fromValue(section == Date || section == Number ? Qt::DescendingOrder
                                                                        : Qt::AscendingOrder);
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    switch (section) {
        case Number:
            return QtText(text::kNumberColumn);
        case Date:
            return QtText(text::kDateColumn);
        case Outcome:
            return QtText(text::kOutcomeColumn);
        case Total:
            return QtText(text::kTotalColumn);
        case Puzzle1:
        case Puzzle2:
        case Puzzle3:
            return QtText(text::kPuzzleColumn).arg(section - Puzzle1 + 1);
        case Kind:
            return QtText(text::kKindColumn);
        default:
            return {};
    }
}

void AttackTableModel::sort(int column, Qt::SortOrder order) {
    // A column outside the table, such as -1, keeps the present order and sends no signals.
    if (column < 0 || column >= ColumnCount) {
        return;
    }
    // Has to go out before rows_ changes, while views can still read the old order.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The current row and the selection follow their attacks to their new rows.
    const QModelIndexList before = persistentIndexList();
    // Notes which attack each persistent index points at. This must be read before SortRows()
    // rewrites rows_, as the old rows can't be recovered afterwards.
    std::vector<int> attackOf;
    attackOf.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before) {
        attackOf.push_back(rows_[static_cast<std::size_t>(index.row())]);
    }
    sortColumn_ = column;
    sortOrder_ = order;
    SortRows();
    // The inverse of rows_: from an attack to its new row. With rows_ as {2, 0, 1}, rowOf becomes
    // {1, 2, 0}. Every entry gets set, because rows_ holds each attack exactly once.
    std::vector<int> rowOf(rows_.size());
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        rowOf[static_cast<std::size_t>(rows_[row])] = static_cast<int>(row);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        after << index(rowOf[static_cast<std::size_t>(attackOf[static_cast<std::size_t>(i)])],
                       before[i].column());
    }
    // Pairs the two lists by position, so `after` must keep the length and order of `before`.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool AttackTableModel::RowBefore(int a, int b) const {
    const records::CompactAttack& left = history_[static_cast<std::size_t>(a)];
    const records::CompactAttack& right = history_[static_cast<std::size_t>(b)];
    if (sortColumn_ == Number) {
        return sortOrder_ == Qt::DescendingOrder ? a > b : a < b;
    }
    if (IsTime(sortColumn_)) {
        const int leftGroup = TimeGroup(left, sortColumn_);
        const int rightGroup = TimeGroup(right, sortColumn_);
        if (leftGroup != rightGroup) {
            return leftGroup < rightGroup;
        }
    }
    if (sortOrder_ == Qt::DescendingOrder ? Before(right, left, sortColumn_)
                                          : Before(left, right, sortColumn_)) {
        return true;
    }
    // Ties stand newest first in every sort.
    const bool tied = sortOrder_ == Qt::DescendingOrder ? !Before(left, right, sortColumn_)
                                                        : !Before(right, left, sortColumn_);
    return tied && a > b;
}

void AttackTableModel::SortRows() {
    // From the stored order, newest first, so that ties stand the same way in every sort.
    rows_.resize(history_.size());
    std::iota(rows_.rbegin(), rows_.rend(), 0);
    const auto before = [this](int a, int b) { return RowBefore(a, b); };
    // The stored order, newest first, is the usual one: checked in one pass, not sorted again.
    if (!std::is_sorted(rows_.begin(), rows_.end(), before)) {
        std::sort(rows_.begin(), rows_.end(), before);
    }
}

QString AttackTableModel::KindText(std::size_t stored) const {
    const records::CompactAttack& attack = history_[stored];
    if (attack.kind != AttackKind::Daily) {
        return QtText(records::KindWords(attack.kind));
    }
    return QtText(attack.replay ? records::kReplayWords : text::kDailyKind);
}

QString AttackTableModel::LocalDateText(const std::string& startedUtc) {
    // The text has to carry its UTC mark, such as a closing Z: Qt takes ISO text without an offset
    // as local time, and the conversion below would then shift nothing. On a clock one hour ahead,
    // 21:45:07Z is shown as 22:45:07.
    QDateTime utc = QDateTime::fromString(QString::fromStdString(startedUtc), Qt::ISODate);
    if (!utc.isValid()) {
        return QString::fromStdString(startedUtc);  // shown as stored rather than hidden
    }
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace corvil
