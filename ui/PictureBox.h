// A coloured box with a sunken border that can carry one text drawn at a point: a tile or the
// white frame of a slot.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

class QPainter;

namespace corvil {

// The widths of the two rings of a sunken border, outer and inner, in device pixels, as Qt's own
// sunken panel draws one ring of each.
struct BorderRings {
    int outer = 1;
    int inner = 1;
    int total() const { return outer + inner; }
};

// Draws a sunken border of `rings` around the inside of `rect` (logical pixels) and fills what is
// inside with `fill`: with one pixel each, exactly Qt's qDrawWinPanel.
void DrawSunkenPanel(QPainter& painter, const QRect& rect, const QPalette& palette,
                     BorderRings rings, const QBrush& fill);

class PictureBox : public QWidget {
    Q_OBJECT

  public:
    PictureBox(QColor background, QWidget* parent);

    // Draws `text` with its top-left at `at`, in pixels from the top-left of the drawing area.
    void DrawText(const QString& text, QPoint at);
    // Draws the text drawn so far at `at` instead, as when the box is drawn larger.
    void MoveText(QPoint at);
    // The border's rings, and how far inside the box its drawing area starts (logical pixels).
    void SetBorder(BorderRings rings, int drawingAreaInset);
    // The top-left of the area inside the border, in the box's own pixels.
    QPoint DrawingAreaOrigin() const { return {inset_, inset_}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor background_;
    QString text_;
    QPoint textAt_;
    BorderRings rings_;
    int inset_ = 2;
};

}  // namespace corvil
