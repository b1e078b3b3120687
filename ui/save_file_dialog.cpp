// The file dialog that asks where to save a file, at the zoom of the game's windows.
#include "ui/save_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

#include "ui/FileListInJapanese.h"
#include "ui/WindowZoom.h"
#include "ui/screen_fit.h"

namespace corvil {

QString ChooseSaveFileWithDialog(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter) {
    const QFileInfo file(suggested);
    QFileDialog dialog(parent, caption, file.absolutePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(file.fileName());
    WindowZoom::Instance().ApplyDefaultFont(dialog);
    // Qt's own dialog lists sizes, kinds and dates as the rest of it speaks: in Japanese.
    dialog.setProxyModel(new FileListInJapanese(&dialog));
    // Qt's own dialog, where the desktop offers none: its columns sized once the folder is read,
    // so that no size or kind is cut short.
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (files && model) {
        QObject::connect(model, &QFileSystemModel::directoryLoaded, files, [files] {
            for (int column = 0; column < files->header()->count(); ++column) {
                files->resizeColumnToContents(column);
            }
        });
    }
    dialog.resize(dialog.sizeHint().boundedTo(
        AvailableArea(*parent).size().shrunkBy(FrameMargins(*parent->window()))));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

}  // namespace corvil
