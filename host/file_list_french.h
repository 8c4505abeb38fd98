#pragma once

#include <QIdentityProxyModel>

namespace toravel {

// The columns of Qt's file dialog in French, whatever the system's language: the file system
// model writes sizes and dates in the system's locale and names folders through a string Qt's
// French translation lacks. Sizes, kinds and dates are written again in the application's
// locale; the names, the icons and the sorting stay the model's own.
class FileListInFrench : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override;
};

} // namespace toravel
