#pragma once

#include <QDateTime>
#include <QString>

namespace toravel {

// One notification of the reminder plan. Its key is its identity across plans: planning
// again with unchanged records gives the same keys, so a notification keeps its id. Every key
// starts with its family and a colon ("task:", "event:", "week:", "deadline:", "upkeep:"),
// followed by the id of the record concerned.
class Alert {
public:
    Alert(QString key, QDateTime when, QString title, QString body);

    const QString &key() const { return _key; }
    // The local date-time at which it fires.
    const QDateTime &when() const { return _when; }
    const QString &title() const { return _title; }
    const QString &body() const { return _body; }

    // Only task reminders offer "Fait" and "Reporter à demain".
    bool answerable() const;

    // The moment, a space, the title, " · " and the body.
    QString toString() const;

    friend bool operator==(const Alert &, const Alert &) = default;

private:
    QString _key;
    QDateTime _when;
    QString _title;
    QString _body;
};

} // namespace toravel
