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

    // Frames `target` (parent pixels) from just outside it, above every other control.
    void Mark(QRect target);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Style style_;
};

}  // namespace corvil
