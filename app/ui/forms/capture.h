#pragma once

#include "ui/components/page.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel::capture {

// Keeps a file handed to the application as a new document: the entry form opens for a
// document with the file chosen (its title proposed from the file's name), over `from`'s
// page. The form checks the file and tells a refusal in place; nothing is saved unless the
// user saves.
QCoro::Task<void> importDocument(
    QWidget *from, PageContext context, QString name, QByteArray bytes);

} // namespace toravel::capture
