// The file dialog's list of files with its sizes, kinds and dates in Japanese, whatever the locale.
#include "ui/FileListInJapanese.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>

namespace corvil {

namespace {

// The columns of Qt's file model.
enum Column { Name, Size, Kind, Modified };

}  // namespace

FileListInJapanese::FileListInJapanese(QObject* parent) : QIdentityProxyModel(parent) {}

QVariant FileListInJapanese::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid()) {
        return QIdentityProxyModel::data(index, role);
    }
    const QFileInfo file = files->fileInfo(mapToSource(index));
    const QLocale locale;  // the program's, Japanese
    switch (index.column()) {
        case Size:
            return file.isDir() ? QString() : locale.formattedDataSize(file.size());
        case Kind:
            // The dialog's own word for a folder, which Qt's Japanese translations hold.
            return file.isDir() ? QCoreApplication::translate("QFileDialog", "Folder")
                                : QIdentityProxyModel::data(index, role);
        case Modified:
            return locale.toString(file.lastModified(), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
    }
}

}  // namespace corvil
