// The game's message box: one OK button, no icon, the program's title, at the windows' zoom; the
// end of a daily attack adds a button beside OK that copies its result line.
#pragma once

#include <QMessageBox>

class QPushButton;

namespace corvil {

class Announcer;

class GameMessageBox : public QMessageBox {
    Q_OBJECT

  public:
    // With a `copyLine`, a button copies it to the clipboard, and the box stays open.
    GameMessageBox(const QString& text, QWidget* parent, const QString& copyLine = {});

    QPushButton* copyButton() const { return copyButton_; }

    // How wide a window must be for a window manager to show `title` whole in its title bar: the
    // title in the title bar's face, bold as many draw it, beside room for the window's icon and
    // up to three buttons and their spacing.
    static int WidthForTitle(const QWidget& window);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void CopyLine();

    QString copyLine_;
    QPushButton* copyButton_ = nullptr;
    Announcer* announcer_ = nullptr;  // tells a screen reader that the line was copied
};

}  // namespace corvil
