// A frame drawn over the board to mark a place: the keyboard's slot cursor, or the tile a click
// has chosen.
#include "ui/MarkFrame.h"

#include <QPainter>

namespace corvil {

namespace {

// A white rim, then black, then white again: each shows where the other would not.
constexpr int kRimPixels = 1;
constexpr int kBlackPixels = 2;
constexpr int kOutside = kRimPixels + kBlackPixels;

}  // namespace

MarkFrame::MarkFrame(Style style, QWidget* parent) : QWidget(parent), style_(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void MarkFrame::Mark(QRect target) {
    setGeometry(target.adjusted(-kOutside, -kOutside, kOutside, kOutside));
    raise();
    show();
}

void MarkFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect outer = rect();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, kRimPixels));
    painter.drawRect(outer.adjusted(0, 0, -kRimPixels, -kRimPixels));
    painter.drawRect(
        outer.adjusted(kOutside, kOutside, -kOutside - kRimPixels, -kOutside - kRimPixels));
    QPen black(Qt::black, kBlackPixels, style_ == Style::Dashed ? Qt::DashLine : Qt::SolidLine,
               Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(black);
    const int inset = kRimPixels + kBlackPixels / 2;
    painter.drawRect(outer.adjusted(inset, inset, -inset, -inset));
}

}  // namespace corvil
