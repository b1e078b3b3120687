// A coloured box with a sunken border that can carry one text drawn at a point: a tile or the
// white frame of a slot.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace corvil {

class PictureBox : public QWidget {
    Q_OBJECT

  public:
    PictureBox(QColor background, QWidget* parent);

    // Draws `text` with its top-left at `at`, in pixels from the top-left of the drawing area.
    void DrawText(const QString& text, QPoint at);
    // The top-left of the area inside the border, in the box's own pixels.
    static QPoint DrawingAreaOrigin();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor background_;
    QString text_;
    QPoint textAt_;
};

}  // namespace corvil
