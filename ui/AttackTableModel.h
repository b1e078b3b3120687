// Every recorded time attack as a table: its number, date, outcome, total and each puzzle's time.
#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>

#include "records/attack_history.h"
#include "records/attack_record.h"

namespace corvil {

class AttackTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // The number is the attack's place in the order stored, from 1, as the chart numbers it.
    enum Column { Number, Date, Outcome, Total, Puzzle1, Puzzle2, Puzzle3, Kind, ColumnCount };
    // The raw value a column sorts by: the number, the UTC date text, the outcome's number,
    // tenths, the kind's number.
    static constexpr int kSortRole = Qt::UserRole;

    explicit AttackTableModel(QObject* parent = nullptr);

    // Shows these attacks, in the order the table is sorted by.
    void SetHistory(records::AttackHistory history);
    // Adds an attack stored after every one shown, in its row by the table's order, without
    // sorting the rest again; gives that row.
    int AddAttack(const records::AttackRecord& attack);
    records::AttackRecord AttackAt(int row) const;
    // Whether the attack in `row` is a replay of its date's daily attack.
    bool ReplayAt(int row) const;
    // Every attack shown, in the order they were stored.
    const records::AttackHistory& history() const { return history_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // An ISO 8601 UTC time as the local date and time, "2026-12-20 22:45:07".
    static QString LocalDateText(const std::string& startedUtc);

  private:
    // The kind of the attack stored at `stored`: "通常", "今日" or "再挑戦".
    QString KindText(std::size_t stored) const;
    void SortRows();
    // Whether the attack at index a of the history stands before the one at b in the table.
    bool RowBefore(int a, int b) const;

    records::AttackHistory history_;
    std::vector<int> rows_;  // the attack shown in each row
    int sortColumn_ = Date;
    Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
};

}  // namespace corvil
