#include "file_list_french.h"

#include <QFileSystemModel>
#include <QLocale>

namespace toravel {

namespace {

// The columns of QFileSystemModel.
constexpr int sizeColumn = 1;
constexpr int typeColumn = 2;
constexpr int dateColumn = 3;

} // namespace

QVariant FileListInFrench::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || index.column() < sizeColumn
        || index.column() > dateColumn)
        return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    // The application's locale: French, set at start-up.
    const QLocale french;
    switch (index.column()) {
    case sizeColumn:
        return info.isDir() ? QString() : french.formattedDataSize(info.size());
    case typeColumn:
        // A file's kind is the description of its type, already in the application's language.
        return info.isDir() ? QStringLiteral("Dossier") : QIdentityProxyModel::data(index, role);
    default:
        return french.toString(info.lastModified(), QLocale::ShortFormat);
    }
}

} // namespace toravel
