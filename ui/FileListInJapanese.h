// The file dialog's list of files with its sizes, kinds and dates in Japanese, whatever the locale.
#pragma once

#include <QIdentityProxyModel>

namespace corvil {

// Qt's file model writes sizes and dates in the system's locale and a folder's kind in a text
// Qt's Japanese translations lack; this view of it writes them in the program's own locale.
class FileListInJapanese : public QIdentityProxyModel {
    Q_OBJECT

  public:
    explicit FileListInJapanese(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

}  // namespace corvil
