// A bar chart of the won time attacks in the order they were run: each bar the attack's total,
// stacked from its three splits, and the best so far as a step line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QRect>
#include <QString>
#include <QWidget>

#include "records/attack_statistics.h"

namespace corvil {

class AttackChart : public QWidget {
    Q_OBJECT

  public:
    explicit AttackChart(QWidget* parent = nullptr);

    void SetSeries(const std::vector<records::ChartPoint>& series);
    void SetBars(std::vector<records::ChartBar> bars);
    // The next won attack, after every one shown.
    void AddBar(const records::ChartBar& bar);
    // What the chart shows, the points' starts left out.
    std::vector<records::ChartPoint> series() const;
    const std::vector<records::ChartBar>& bars() const { return bars_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // One entry of the key above the plot: its colour's swatch and its text's place.
    struct KeyEntry {
        QRect swatch;
        QRect label;
        QString text;
    };
    // The key at the chart's width: as many lines as it needs so that no entry is cut.
    std::vector<KeyEntry> KeyLayout() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    using PartSums = std::array<double, 4>;
    // Says what the chart shows, and draws it anew.
    void Describe();
    // Counts the bar at `index`, the last one counted so far, into the figures kept for
    // painting.
    void Take(std::size_t index);
    // The parts of the bars from `first` to before `last`, added up.
    PartSums SumOf(std::size_t first, std::size_t last) const;
    // The seconds at the top of the plot and between its grid lines, in tenths.
    std::int64_t TopTenths() const;
    std::int64_t StepTenths() const;
    // The left edge of the plot, right of the seconds' labels.
    int PlotLeft() const;

    std::vector<records::ChartBar> bars_;
    // The parts of each block of bars added up, so that a paint over a million bars adds up a
    // few thousand blocks rather than every bar.
    std::vector<PartSums> blockSums_;
    std::int32_t highest_ = 1;
    std::vector<std::size_t> dailyBars_;  // the daily attacks' bars, in order
};

}  // namespace corvil
