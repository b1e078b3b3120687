// A bar chart of the won time attacks in the order they were run: each bar the attack's total,
// stacked from its three splits, and the best so far as a step line.
#include "ui/AttackChart.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <QPaintEvent>
#include <QPainter>

#include "ui/program_look.h"
#include "ui/records_captions.h"
#include "ui/records_look.h"

namespace corvil {

namespace {

namespace text = caption::records;

// The parts of a bar from the bottom: up to the first answer, the second, the third, and any
// clock beyond the third (an attack stored without its splits is all of that last part).
constexpr std::size_t kPartCount = 4;
using Parts = std::array<double, kPartCount>;
// The points whose parts are added up together for painting.
constexpr std::size_t kBlock = 64;

// A damaged history may hold splits out of order or beyond the total, or a negative total: each
// part is cut to what lies between its neighbours, and none is below zero.
Parts PartsOf(const records::ChartBar& bar) {
    Parts parts{};
    const std::int32_t total = std::max(bar.totalTenths, 0);
    std::int32_t below = 0;
    for (std::size_t i = 0; i < bar.splitCount; ++i) {
        const std::int32_t split = std::clamp(bar.splitTenths[i], below, total);
        parts[i] = split - below;
        below = split;
    }
    parts[kPartCount - 1] = total - below;
    return parts;
}

QColor PartColour(std::size_t part) {
    return QtColour(part < records_look::kSplitColours.size() ? records_look::kSplitColours[part]
                                                              : records_look::kTotalColour);
}

// The smallest of 1, 2 and 5 times a power of ten that is at least `atLeast`.
std::int64_t RoundStep(double atLeast) {
    std::int64_t power = 1;
    while (true) {
        for (const std::int64_t factor : {1, 2, 5}) {
            if (static_cast<double>(factor * power) >= atLeast) {
                return factor * power;
            }
        }
        power *= 10;
    }
}

constexpr int kMostSecondTicks = 5;
// The clock's limit: no attack's seconds' label is longer than its.
constexpr int kLongestAttackSeconds = 1000;
constexpr int kLineThickness = 2;

}  // namespace

AttackChart::AttackChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chart"));
    setAccessibleName(QtText(text::kChartName));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    SetSeries({});
}

void AttackChart::SetSeries(const std::vector<records::ChartPoint>& series) {
    std::vector<records::ChartBar> bars;
    bars.reserve(series.size());
    for (const records::ChartPoint& point : series) {
        records::ChartBar& bar = bars.emplace_back();
        bar.totalTenths = point.totalTenths;
        bar.bestSoFarTenths = point.bestSoFarTenths;
        bar.number = point.number;
        // A fourth split and beyond stand for no part of a bar.
        for (const std::int32_t split : point.splitTenths) {
            if (bar.splitCount == bar.splitTenths.size()) {
                break;
            }
            bar.splitTenths[bar.splitCount++] = split;
        }
    }
    SetBars(std::move(bars));
}

void AttackChart::SetBars(std::vector<records::ChartBar> bars) {
    bars_ = std::move(bars);
    blockSums_.clear();
    dailyBars_.clear();
    highest_ = 1;
    for (std::size_t k = 0; k < bars_.size(); ++k) {
        Take(k);
    }
    Describe();
}

void AttackChart::AddBar(const records::ChartBar& bar) {
    bars_.push_back(bar);
    Take(bars_.size() - 1);
    Describe();
}

std::vector<records::ChartPoint> AttackChart::series() const {
    std::vector<records::ChartPoint> series;
    series.reserve(bars_.size());
    for (const records::ChartBar& bar : bars_) {
        series.push_back({bar.totalTenths,
                          bar.bestSoFarTenths,
                          {bar.splitTenths.begin(), bar.splitTenths.begin() + bar.splitCount},
                          {},
                          bar.number});
    }
    return series;
}

void AttackChart::Take(std::size_t index) {
    const records::ChartBar& bar = bars_[index];
    highest_ = std::max(highest_, bar.totalTenths);
    if (bar.daily) {
        dailyBars_.push_back(index);
    }
    if (index % kBlock == 0) {
        blockSums_.emplace_back();
    }
    const Parts parts = PartsOf(bar);
    for (std::size_t part = 0; part < kPartCount; ++part) {
        blockSums_.back()[part] += parts[part];
    }
}

AttackChart::PartSums AttackChart::SumOf(std::size_t first, std::size_t last) const {
    PartSums sum{};
    const auto add = [&sum](const Parts& parts) {
        for (std::size_t part = 0; part < kPartCount; ++part) {
            sum[part] += parts[part];
        }
    };
    std::size_t i = first;
    for (; i < last && i % kBlock != 0; ++i) {
        add(PartsOf(bars_[i]));
    }
    for (; i + kBlock <= last; i += kBlock) {
        add(blockSums_[i / kBlock]);
    }
    for (; i < last; ++i) {
        add(PartsOf(bars_[i]));
    }
    return sum;
}

void AttackChart::Describe() {
    QString description = bars_.empty() ? QtText(text::kChartEmpty)
                                        : QtText(text::kChartDescription).arg(bars_.size());
    if (!dailyBars_.empty()) {
        description += QtText(text::kChartDailyDescription).arg(dailyBars_.size());
    }
    setAccessibleDescription(description);
    update();
}

QSize AttackChart::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 60, metrics.height() * 12};
}

QSize AttackChart::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // Room for the line of the empty chart's text in two lines, which it wraps to where the
    // screen is narrow, and for the key's widest entry beside the longest seconds' label.
    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    const int swatch = std::max(4, metrics.height() * 2 / 3);
    const int keyEntry =
        swatch * 2 + gap / 2 + metrics.horizontalAdvance(QtText(text::kChartBestSoFarKey)) + gap;
    const int longestSeconds =
        gap * 2 + std::max(metrics.horizontalAdvance(QString::number(kLongestAttackSeconds)),
                           metrics.horizontalAdvance(QtText(text::kChartSecondsAxis)));
    return {
        std::max(metrics.horizontalAdvance(QtText(text::kChartEmpty)) / 2 + metrics.height() * 2,
                 longestSeconds + keyEntry),
        metrics.height() * 8};
}

std::int64_t AttackChart::StepTenths() const {
    return RoundStep(static_cast<double>(highest_) / kMostSecondTicks / 10.0) * 10;
}

std::int64_t AttackChart::TopTenths() const {
    const std::int64_t step = StepTenths();
    return (highest_ + step - 1) / step * step;
}

int AttackChart::PlotLeft() const {
    const QFontMetrics metrics = fontMetrics();
    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    const int labelWidth = std::max(metrics.horizontalAdvance(QString::number(TopTenths() / 10)),
                                    metrics.horizontalAdvance(QtText(text::kChartSecondsAxis)));
    return gap + labelWidth + gap;
}

std::vector<AttackChart::KeyEntry> AttackChart::KeyLayout() const {
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    const int swatch = std::max(4, line * 2 / 3);
    std::vector<KeyEntry> entries;
    for (std::size_t part = 0; part < kPartCount; ++part) {
        const bool bestSoFar = part == kPartCount - 1;
        entries.push_back({QRect(0, 0, bestSoFar ? swatch * 2 : swatch, swatch), QRect(),
                           bestSoFar ? QtText(text::kChartBestSoFarKey)
                                     : QtText(text::kChartSplitKey).arg(part + 1)});
    }
    if (!dailyBars_.empty()) {
        entries.push_back(
            {QRect(0, 0, swatch, swatch), QRect(), QtText(records::KindWords(AttackKind::Daily))});
    }
    // Left to right from the plot's left edge, an entry that would pass the right edge on the
    // next line.
    const int left = PlotLeft();
    int x = left;
    int top = 0;
    for (KeyEntry& entry : entries) {
        const int textWidth = metrics.horizontalAdvance(entry.text);
        const int entryWidth = entry.swatch.width() + gap / 2 + textWidth;
        if (x > left && x + entryWidth > width() - gap) {
            x = left;
            top += line;
        }
        entry.swatch.moveTo(x, top + (line - swatch) / 2);
        entry.label = QRect(x + entry.swatch.width() + gap / 2, top, textWidth, line);
        x += entryWidth + gap * 2;
    }
    return entries;
}

void AttackChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QColor ink = palette().color(QPalette::Text);
    painter.setPen(ink);
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    if (bars_.empty()) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, QtText(text::kChartEmpty));
        return;
    }

    const std::int64_t stepTenths = StepTenths();
    const std::int64_t top = TopTenths();

    // The unit and the key on the first lines, the seconds' labels on the left, the attacks'
    // numbers below.
    const int labelWidth = PlotLeft() - gap * 2;
    const std::vector<KeyEntry> key = KeyLayout();
    const QColor dailyMark = QtColour(records_look::kDailyMarkColour);
    for (std::size_t part = 0; part < key.size(); ++part) {
        const KeyEntry& entry = key[part];
        if (part < kPartCount - 1) {
            painter.fillRect(entry.swatch, PartColour(part));
        } else if (part == kPartCount - 1) {
            // The best so far is a line, not a bar.
            painter.fillRect(
                QRect(entry.swatch.left(), entry.label.center().y() - kLineThickness / 2,
                      entry.swatch.width(), kLineThickness),
                QtColour(records_look::kBestSoFarColour));
        } else {
            painter.fillRect(entry.swatch, dailyMark);
        }
        painter.drawText(entry.label, Qt::AlignLeft | Qt::AlignVCenter, entry.text);
    }
    const QRect plot(
        QPoint(PlotLeft(), key.back().label.bottom() + 1 + line),
        QPoint(width() - 1 - gap * 2 - metrics.horizontalAdvance(QtText(text::kNumberColumn)),
               height() - 1 - line - gap));
    if (plot.width() < 1 || plot.height() < 1) {
        return;
    }
    const auto yOf = [&](double tenths) {
        return plot.bottom() + 1 -
               static_cast<int>(tenths * plot.height() / static_cast<double>(top) + 0.5);
    };

    // The seconds: grid lines and their labels.
    painter.drawText(QRect(gap, 0, labelWidth, line), Qt::AlignRight | Qt::AlignVCenter,
                     QtText(text::kChartSecondsAxis));
    for (std::int64_t tenths = 0; tenths <= top; tenths += stepTenths) {
        const int y = yOf(static_cast<double>(tenths));
        painter.fillRect(QRect(plot.left(), y, plot.width(), 1),
                         QtColour(records_look::kGridColour));
        painter.drawText(QRect(gap, y - line / 2, labelWidth, line),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(tenths / 10));
    }

    // One bar for each attack, or, where there are more attacks than pixels, one for each pixel
    // column: the mean of the attacks it stands for.
    const auto count = static_cast<std::int64_t>(bars_.size());
    const std::int64_t bars = std::min<std::int64_t>(count, plot.width());
    const auto xOf = [&](std::int64_t bar) {
        return plot.left() + static_cast<int>(bar * plot.width() / bars);
    };
    int previousBestY = -1;
    for (std::int64_t bar = 0; bar < bars; ++bar) {
        const std::int64_t first = bar * count / bars;
        const std::int64_t last = (bar + 1) * count / bars;
        const Parts sum = SumOf(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
        const int left = xOf(bar);
        const int right = xOf(bar + 1);
        // A pixel's gap between bars wide enough to spare it.
        const int barWidth = right - left > 3 ? right - left - 1 : right - left;
        double stacked = 0;
        for (std::size_t part = 0; part < kPartCount; ++part) {
            const double mean = sum[part] / static_cast<double>(last - first);
            const int from = yOf(stacked);
            stacked += mean;
            const int to = yOf(stacked);
            if (from > to) {
                painter.fillRect(QRect(left, to, barWidth, from - to), PartColour(part));
            }
        }
        // A bar that stands for a daily attack, or for several among them a daily one.
        const auto daily =
            std::lower_bound(dailyBars_.begin(), dailyBars_.end(), static_cast<std::size_t>(first));
        if (daily != dailyBars_.end() && *daily < static_cast<std::size_t>(last)) {
            const int markTop = std::max(plot.top(), yOf(stacked) - kLineThickness * 2 - 1);
            painter.fillRect(QRect(left, markTop, barWidth, kLineThickness * 2), dailyMark);
        }
        const int bestY = std::clamp(yOf(bars_[static_cast<std::size_t>(last - 1)].bestSoFarTenths),
                                     plot.top(), plot.bottom());
        const QColor best = QtColour(records_look::kBestSoFarColour);
        const int lineTop = bestY - kLineThickness / 2;
        if (previousBestY >= 0 && previousBestY != lineTop) {
            painter.fillRect(QRect(left, std::min(previousBestY, lineTop), kLineThickness,
                                   std::abs(previousBestY - lineTop) + kLineThickness),
                             best);
        }
        painter.fillRect(QRect(left, lineTop, right - left, kLineThickness), best);
        previousBestY = lineTop;
    }

    // The axes, and below them the attacks' numbers, those of the table's "回": as many as fit
    // without touching.
    painter.fillRect(QRect(plot.left() - 1, plot.top(), 1, plot.height() + 1), ink);
    painter.fillRect(QRect(plot.left() - 1, plot.bottom() + 1, plot.width() + 1, 1), ink);
    const int numberWidth =
        metrics.horizontalAdvance(QString::number(bars_.back().number)) + gap * 2;
    const std::int64_t fit = std::max(1, plot.width() / std::max(1, numberWidth));
    const std::int64_t every = RoundStep(static_cast<double>(count) / static_cast<double>(fit));
    for (std::int64_t number = every; number <= count || number == every; number += every) {
        const std::int64_t shown = std::min(number, count);
        const std::int64_t bar = (shown - 1) * bars / count;
        const int centre = (xOf(bar) + xOf(bar + 1)) / 2;
        painter.fillRect(QRect(centre, plot.bottom() + 2, 1, gap / 2 + 1), ink);
        const QString label = QString::number(bars_[static_cast<std::size_t>(shown - 1)].number);
        const int labelW = metrics.horizontalAdvance(label);
        painter.drawText(QRect(centre - labelW / 2, plot.bottom() + 2, labelW, line),
                         Qt::AlignCenter, label);
        if (number >= count) {
            break;
        }
    }
    painter.drawText(QRect(plot.right() + gap, plot.bottom() + 2,
                           metrics.horizontalAdvance(QtText(text::kNumberColumn)) + gap, line),
                     Qt::AlignLeft | Qt::AlignVCenter, QtText(text::kNumberColumn));
}

}  // namespace corvil
