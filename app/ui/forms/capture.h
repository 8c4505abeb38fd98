#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class OrvoController;

namespace capture {

// Keeps a file handed to the application as a new document of the current household: asks
// its title (proposed from the file's name), then saves the record with the file. A refused
// file is told in a message at the bottom of the window and nothing is saved; so is a failure
// of the save.
QCoro::Task<void> importDocument(
    QWidget *context, OrvoController &controller, QString name, QByteArray bytes);

} // namespace capture

} // namespace toravel
