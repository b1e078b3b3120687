// A bar chart of the won time attacks in the order they were run: each bar the attack's total,
// stacked from its three splits, and the best so far as a step line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QWidget>

#include "records/attack_statistics.h"

namespace corvil {

class AttackChart : public QWidget {
    Q_OBJECT

  public:
    explicit AttackChart(QWidget* parent = nullptr);

    void SetSeries(std::vector<records::ChartPoint> series);
    // The next won attack, after every one shown.
    void AddPoint(records::ChartPoint point);
    const std::vector<records::ChartPoint>& series() const { return series_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    using PartSums = std::array<double, 4>;
    // Says what the chart shows, and draws it anew.
    void Describe();
    // Counts the point at `index`, the last one counted so far, into the figures kept for
    // painting.
    void Take(std::size_t index);
    // The parts of the points from `first` to before `last`, added up.
    PartSums SumOf(std::size_t first, std::size_t last) const;

    std::vector<records::ChartPoint> series_;
    // The parts of each block of points added up, so that a paint over a million points adds
    // up a few thousand blocks rather than every point.
    std::vector<PartSums> blockSums_;
    std::int32_t highest_ = 1;
};

}  // namespace corvil
