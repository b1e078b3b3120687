// The window "操作方法": every key, mouse and touch action of the game and what it does.
#include "ui/HelpWindow.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/WindowZoom.h"
#include "ui/captions.h"
#include "ui/key_table.h"
#include "ui/program_look.h"
#include "ui/screen_fit.h"
#include "ui/window_services.h"

namespace corvil {

HelpWindow::HelpWindow(const QWidget& game) : QDialog(nullptr, Qt::Dialog), game_(game) {
    WindowZoom::Instance().ApplyDefaultFont(*this);
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QtText(caption::kHelpTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowIcon(ProgramIcon());
    setScreen(game.screen());

    const std::vector<keys::HelpLine> lines = keys::HelpLines();
    table_ = new QTableWidget(static_cast<int>(lines.size()), 2, this);
    table_->setObjectName(QStringLiteral("keyTable"));
    table_->setAccessibleName(QtText(caption::kHelpTitle));
    table_->setHorizontalHeaderLabels(
        {QtText(caption::kHelpKeyColumn), QtText(caption::kHelpDoesColumn)});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    for (int row = 0; row < table_->rowCount(); ++row) {
        const keys::HelpLine& line = lines[static_cast<std::size_t>(row)];
        table_->setItem(row, 0, new QTableWidgetItem(NamesText(line.names)));
        table_->setItem(row, 1, new QTableWidgetItem(QtText(line.does)));
    }
    table_->resizeColumnsToContents();
    table_->resizeRowsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setCurrentCell(0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
}

QString HelpWindow::NamesText(const std::vector<std::string_view>& names) {
    QStringList texts;
    for (std::string_view name : names) {
        texts << QtText(name);
    }
    return texts.join(QStringLiteral("、"));
}

QSize HelpWindow::WantedSize() const {
    const QHeaderView* columns = table_->horizontalHeader();
    const QHeaderView* rows = table_->verticalHeader();
    const int frame = table_->frameWidth() * 2;
    const QMargins margins = layout()->contentsMargins();
    // Room for the scroll bar too, so that a screen too small for the whole table scrolls it
    // without covering the last column.
    const int width = columns->length() + table_->verticalScrollBar()->sizeHint().width() + frame +
                      margins.left() + margins.right();
    const int height =
        columns->height() + rows->length() + frame + margins.top() + margins.bottom();
    return {width, height};
}

void HelpWindow::showEvent(QShowEvent* event) {
    // Before the window manager has framed this window, the game's frame is the one it will get.
    QMargins frame = FrameMargins(*this);
    if (frame.isNull()) {
        frame = FrameMargins(game_);
    }
    const QRect area = AvailableArea(game_);
    resize(WantedSize().boundedTo(area.size().shrunkBy(frame)));
    CentreOnScreen(this);
    QDialog::showEvent(event);
    table_->setFocus();
}

}  // namespace corvil
