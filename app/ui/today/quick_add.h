#pragma once

#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

namespace toravel::today_tab {

// One kind of record the "Ajouter" panel creates.
struct QuickKind {
    QString kind;
    QString title;
    QString subtitle;
};

// The eight kinds, in the panel's order.
const QList<QuickKind> &quickKinds();

// The entry form a kind opens with: a reminder or an appointment starts on `today`.
FormRequest quickRequest(const QString &kind, QDate today);

// The "Ajouter" panel over `from`, then the entry form of the kind chosen; nothing when the
// panel is closed without a choice or `from` has gone meanwhile.
QCoro::Task<> quickAdd(QWidget *from, PageContext context);

} // namespace toravel::today_tab
