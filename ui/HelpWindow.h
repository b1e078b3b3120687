// The window "操作方法": every key, mouse and touch action of the game and what it does, read from
// the key table, at the game's zoom.
#pragma once

#include <string_view>
#include <vector>

#include <QDialog>

class QTableWidget;

namespace corvil {

class HelpWindow : public QDialog {
    Q_OBJECT

  public:
    // Opens over the screen that `game` stands on, framed as the window manager frames it.
    explicit HelpWindow(const QWidget& game);

    // The cells of each line as the window shows them: the keys, then what they do.
    static QString NamesText(const std::vector<std::string_view>& names);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The whole table without scrolling, as far as the screen's available area holds it.
    QSize WantedSize() const;

    const QWidget& game_;
    QTableWidget* table_ = nullptr;
};

}  // namespace corvil
