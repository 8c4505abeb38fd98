#pragma once

#include "core/json.h"

#include <QWidget>

namespace toravel {

// One member of the household: name, role, and for a manager the menu that changes the role,
// hands over the administration or removes the person. The section acts on `chosen`.
class MemberTile : public QWidget {
    Q_OBJECT
public:
    // `self`: the row is the user's own (" (vous)", never a menu).
    MemberTile(const Json &membership, bool manage, bool self, QWidget *parent = nullptr);

    // The name shown: the membership's, or "Sans nom".
    static QString nameOf(const Json &membership);

Q_SIGNALS:
    // A role value, "handOver" or "remove".
    void chosen(const QString &choice);
};

} // namespace toravel
