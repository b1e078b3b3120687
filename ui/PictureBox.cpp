// A coloured box with a sunken border that can carry one text drawn at a point: a tile or the
// white frame of a slot.
#include "ui/PictureBox.h"

#include <cmath>

#include <QPainter>

namespace corvil {

namespace {

// One ring, `width` device pixels wide from `outer` inwards: `upperLeft` along the top and left
// edges, `lowerRight` along the bottom and right ones, which also take the two far corners.
void FillRing(QPainter& painter, QRect outer, int width, const QColor& upperLeft,
              const QColor& lowerRight) {
    for (int step = 0; step < width; ++step) {
        const QRect r = outer.adjusted(step, step, -step, -step);
        if (r.width() < 2 || r.height() < 2) {
            return;
        }
        painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), upperLeft);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), upperLeft);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), lowerRight);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), lowerRight);
    }
}

}  // namespace

void DrawSunkenPanel(QPainter& painter, const QRect& rect, const QPalette& palette,
                     BorderRings rings, const QBrush& fill) {
    painter.save();
    // In device pixels, as Qt draws its panels: a ring of one is one device pixel at every
    // screen scale.
    const qreal ratio = painter.device()->devicePixelRatioF();
    QRect device = rect;
    if (ratio != 1) {
        painter.scale(1 / ratio, 1 / ratio);
        const auto devicePixels = [ratio](int logical) {
            return static_cast<int>(std::lround(ratio * logical));
        };
        device = QRect(devicePixels(rect.x()), devicePixels(rect.y()), devicePixels(rect.width()),
                       devicePixels(rect.height()));
    }
    FillRing(painter, device, rings.outer, palette.dark().color(), palette.light().color());
    const QRect inner = device.adjusted(rings.outer, rings.outer, -rings.outer, -rings.outer);
    FillRing(painter, inner, rings.inner, palette.shadow().color(), palette.midlight().color());
    const int inset = rings.total();
    painter.fillRect(device.adjusted(inset, inset, -inset, -inset), fill);
    painter.restore();
}

PictureBox::PictureBox(QColor background, QWidget* parent)
    : QWidget(parent), background_(background) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::DrawText(const QString& text, QPoint at) {
    text_ = text;
    textAt_ = at;
    update();
}

void PictureBox::MoveText(QPoint at) {
    textAt_ = at;
    update();
}

void PictureBox::SetBorder(BorderRings rings, int drawingAreaInset) {
    rings_ = rings;
    inset_ = drawingAreaInset;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawSunkenPanel(painter, rect(), palette(), rings_, QBrush(background_));
    if (!text_.isEmpty()) {
        const QRect drawingArea = rect().adjusted(inset_, inset_, -inset_, -inset_);
        painter.setClipRect(drawingArea);
        painter.setPen(palette().color(QPalette::WindowText));
        const QPoint topLeft = drawingArea.topLeft() + textAt_;
        painter.drawText(QRect(topLeft, drawingArea.bottomRight()), Qt::AlignLeft | Qt::AlignTop,
                         text_);
    }
}

}  // namespace corvil
