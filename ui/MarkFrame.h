// A frame drawn over the board to mark a place: the keyboard's slot cursor, or the tile a click
// has chosen. Black on white, so that it shows on every tile colour and on the white slots.
#pragma once

#include <QRect>
#include <QWidget>

namespace corvil {

class MarkFrame : public QWidget {
    Q_OBJECT

  public:
    enum class Style { Solid, Dashed };

    MarkFrame(Style style, QWidget* parent);

    // The widths of the white rims and of the black line between them, in pixels.
    struct Widths {
        int rim = 1;
        int black = 2;
        int outside() const { return rim + black; }
    };

    void SetWidths(Widths widths);
    // Frames `target` (parent pixels) from just outside it, above every other control.
    void Mark(QRect target);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Style style_;
    Widths widths_;
};

}  // namespace corvil
