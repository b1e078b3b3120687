// A bar chart of the won time attacks in the order they were run: each bar the attack's total,
// stacked from its three splits, and the best so far as a step line.
#pragma once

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
    // Says what the chart shows, and draws it anew.
    void Describe();

    std::vector<records::ChartPoint> series_;
};

}  // namespace corvil
