// A frame drawn over the board to mark a place: the keyboard's slot cursor, or the tile a click
// has chosen.
#include "ui/MarkFrame.h"

#include <QPainter>
#include <QRegion>

namespace corvil {

MarkFrame::MarkFrame(Style style, QWidget* parent) : QWidget(parent), style_(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void MarkFrame::SetWidths(Widths widths) {
    widths_ = widths;
    update();
}

void MarkFrame::Mark(QRect target) {
    const int outside = widths_.outside();
    setGeometry(target.adjusted(-outside, -outside, outside, outside));
    raise();
    show();
}

void MarkFrame::paintEvent(QPaintEvent*) {
    // A white rim, then black, then white again: each shows where the other would not.
    const int rim = widths_.rim;
    const int outside = widths_.outside();
    QPainter painter(this);
    const QRect outer = rect();
    const QRect inner = outer.adjusted(outside, outside, -outside, -outside);
    // The inner rim lies on the edge of the marked place itself.
    const QRegion rims = QRegion(outer).subtracted(outer.adjusted(rim, rim, -rim, -rim)) +
                         QRegion(inner).subtracted(inner.adjusted(rim, rim, -rim, -rim));
    for (const QRect& part : rims) {
        painter.fillRect(part, Qt::white);
    }
    const qreal black = widths_.black;
    QPen pen(Qt::black, black, style_ == Style::Dashed ? Qt::DashLine : Qt::SolidLine,
             Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen's middle runs half its width inside the outer rim.
    const qreal middle = rim + black / 2;
    painter.drawRect(QRectF(outer).adjusted(middle, middle, -middle, -middle));
}

}  // namespace corvil
