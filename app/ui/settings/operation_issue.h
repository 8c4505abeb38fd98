#pragma once

#include "core/json.h"

#include <QStringList>
#include <QWidget>

namespace toravel {

// The lines that compare the local and the server's copy of a conflicting operation: a
// removal on either side in one line, else one line per data key whose values differ
// ("Nom : « Chaudière » ici, « Chaudière gaz » sur le serveur"). `label` names a data key.
QStringList operationDifferences(
    const Json &operation, const std::function<QString(const QString &)> &label);

// An operation that stays on the device until the user settles it (a conflict, a change the
// server refused): what happened, what differs, and the ways out. The view keeps no state;
// the page acts on its signals.
class OperationIssue : public QWidget {
    Q_OBJECT
public:
    explicit OperationIssue(const Json &operation, QWidget *parent = nullptr);

    const QString &operationId() const { return _id; }

Q_SIGNALS:
    void keepMine(const QString &id);
    void keepServer(const QString &id);
    void correct(const QString &id);
    void drop(const QString &id);

private:
    QString _id;
};

} // namespace toravel
