// A coloured box with a sunken border that can carry one text drawn at a point: a tile or the
// white frame of a slot.
#include "ui/PictureBox.h"

#include <qdrawutil.h>
#include <QPainter>

namespace corvil {

namespace {

constexpr int kBorderPixels = 2;

}  // namespace

PictureBox::PictureBox(QColor background, QWidget* parent)
    : QWidget(parent), background_(background) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::DrawText(const QString& text, QPoint at) {
    text_ = text;
    textAt_ = at;
    update();
}

QPoint PictureBox::DrawingAreaOrigin() {
    return {kBorderPixels, kBorderPixels};
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QBrush fill(background_);
    qDrawWinPanel(&painter, rect(), palette(), true, &fill);
    if (!text_.isEmpty()) {
        const QRect drawingArea =
            rect().adjusted(kBorderPixels, kBorderPixels, -kBorderPixels, -kBorderPixels);
        painter.setClipRect(drawingArea);
        painter.setPen(palette().color(QPalette::WindowText));
        const QPoint topLeft = drawingArea.topLeft() + textAt_;
        painter.drawText(QRect(topLeft, drawingArea.bottomRight()), Qt::AlignLeft | Qt::AlignTop,
                         text_);
    }
}

}  // namespace corvil
