// The game's message box: one OK button, no icon, the program's title, at the windows' zoom.
#pragma once

#include <QMessageBox>

namespace corvil {

class GameMessageBox : public QMessageBox {
    Q_OBJECT

  public:
    GameMessageBox(const QString& text, QWidget* parent);

    // How wide a window must be for a window manager to show `title` whole in its title bar: the
    // title in the title bar's face, bold as many draw it, beside room for the window's icon and
    // up to three buttons and their spacing.
    static int WidthForTitle(const QWidget& window);

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvil
