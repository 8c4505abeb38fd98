#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace toravel {

class Entity;

// The French wording of stored values: dates, amounts, numbers, ages. The one place where the
// date patterns, the relative-day words and the euro amount are decided. Nothing here reads the
// clock: whatever depends on the day takes "today" from its caller.
namespace format {

// French as written in France, whatever the process's default locale.
const QLocale &locale();

// Local midnight of the calendar day of `now` (the value the screens call today).
QDateTime today(const QDateTime &now);

// "5 janvier 2024", or the text unchanged when it is not a date.
QString longDate(const QString &text);
// "5 janv. 2024", or the text unchanged when it is not a date.
QString shortDate(const QString &text);
// "5 janvier", with the year when it is not today's year.
QString dayMonth(const QDateTime &date, const QDateTime &today);
QString dayMonth(QDate day, QDate today);
// "Aujourd’hui", "Demain", "Hier", "Il y a 3 jours", "Vendredi", "5 janv.", "5 janv. 2026".
QString relativeDay(const QDateTime &date, const QDateTime &today);
QString relativeDay(QDate day, QDate today);
// "demain à 09:30".
QString momentInSentence(const QDateTime &moment, const QDateTime &today);
// "09:00 – 10:30", or the start alone when there is no end.
QString timeRange(const QString &time, const QString &endTime);
QString timeRange(const Entity &record);
// "1 500 €", "12,50 €", or the text unchanged (without "€") when it is not a number.
QString amount(const QString &text);
// "1 234,5": grouped by thousands, a decimal comma, at most three decimals; the text
// unchanged when it is not a number.
QString grouped(const QString &text);
// The age of someone born on that date: "2 ans", "1 an", "5 mois", "3 semaines", "1 semaine";
// the empty text when it is not a date.
QString age(const QString &birthDate, const QDateTime &today);
// The text with its first UTF-16 unit in upper case.
QString capitalize(const QString &text);
// The text on one line: every line break (CR LF, LF or CR) becomes ", ".
QString oneLine(QString text);
// The parts that are not empty, in order, between middle dots: "Cuisine · 16 A".
QString joined(QStringList parts);
// A count with its word, singular for one: "1 module", "0 modules", "3 modules".
QString counted(qsizetype count, const QString &one, const QString &many);

} // namespace format
} // namespace toravel
