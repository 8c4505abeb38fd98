/*
 * Turns stored texts, numbers and moments into French display text through one fixed locale. Date
 * texts go through parseDate; number texts are tried as whole numbers first, then as decimals.
 * longDate, shortDate, amount and grouped hand back a text they cannot read, so an odd stored
 * value still shows, while age gives an empty text. Functions taking moments use their calendar
 * day as it stands, so callers pass local times, such as the value of today().
 */
#include "core/format.h"

#include "core/data_values.h"
#include "core/entity.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace toravel::format {

namespace {

// A stored date or date and time, read as written: an offset or "Z" does not move the day.
// Trailing text, a missing hyphen or an impossible day (30 February) is no date.
std::optional<QDate> parseDate(const QString &text)
{
    // Most stored values are a date alone: read straight to the day.
    if (const QDate day = plainDate(text); day.isValid())
        return day;
    const std::optional<QDateTime> moment = isoMoment(text);
    if (!moment)
        return std::nullopt;
    return moment->date();
}

// Whole numbers are read as 64-bit integers because a double would lose digits beyond 2^53. A text
// such as "12.0", or one out of range, yields nothing here and is left to decimalNumber.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = QStringView(text).trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Rounding can leave "-0" or "-0,00": a value shown as zero carries no sign.
QString unsignedZero(QString number)
{
    if (number.startsWith(u'-')) {
        // Separators are ignored: "-0,00" loses its sign, while "-0,05" keeps it because of the 5.
        const bool onlyZeros = std::all_of(
            number.cbegin() + 1, number.cend(), [](QChar c) { return !c.isDigit() || c == u'0'; });
        if (onlyZeros)
            number.remove(0, 1);
    }
    return number;
}

} // namespace

const QLocale &locale()
{
    static const QLocale french(QLocale::French, QLocale::France);
    return french;
}

QDateTime today(const QDateTime &now)
{
    // The conversion comes first because late evening in UTC can already be the next day locally.
    // startOfDay gives the day's first valid moment even where a clock change skips midnight.
    return now.toLocalTime().date().startOfDay();
}

QString longDate(const QString &text)
{
    const std::optional<QDate> date = parseDate(text);
    return date ? locale().toString(*date, u"d MMMM yyyy"_s) : text;
}

QString shortDate(const QString &text)
{
    const std::optional<QDate> date = parseDate(text);
    return date ? locale().toString(*date, u"d MMM yyyy"_s) : text;
}

QString dayMonth(const QDateTime &date, const QDateTime &today)
{
    return dayMonth(date.date(), today.date());
}

QString dayMonth(QDate day, QDate today)
{
    return locale().toString(day, day.year() == today.year() ? u"d MMMM"_s : u"d MMMM yyyy"_s);
}

QString relativeDay(const QDateTime &date, const QDateTime &today)
{
    return relativeDay(date.date(), today.date());
}

QString relativeDay(QDate day, QDate today)
{
    const qint64 days = daysBetween(today, day);
    if (days == 0)
        return u"Aujourd’hui"_s;
    if (days == 1)
        return u"Demain"_s;
    if (days == -1)
        return u"Hier"_s;
    if (days < -1)
        return u"Il y a "_s + QString::number(-days) + u" jours"_s;
    // From here the day is at least two days ahead. The weekday alone stops at six, since the
    // seventh day bears the same name as today: from a Monday, day 6 reads "Dimanche" and day 7
    // reads as a date.
    if (days <= 6)
        return capitalize(locale().toString(day, u"dddd"_s));
    return locale().toString(day, day.year() == today.year() ? u"d MMM"_s : u"d MMM yyyy"_s);
}

QString momentInSentence(const QDateTime &moment, const QDateTime &today)
{
    // relativeDay starts with a capital, which would be wrong inside a sentence: "Il y a 3 jours"
    // becomes "il y a 3 jours à 14:05".
    return relativeDay(moment, today).toLower() + u" à "_s + moment.time().toString(u"HH:mm"_s);
}

QString timeRange(const QString &time, const QString &endTime)
{
    if (endTime.isEmpty())
        return time;
    return time + u" – "_s + endTime;
}

QString timeRange(const Entity &record)
{
    return timeRange(record.text("time"), record.text("endTime"));
}

QString amount(const QString &text)
{
    QString number;
    if (const std::optional<qint64> whole = wholeNumber(text)) {
        number = locale().toString(*whole);
    } else if (const std::optional<double> value = decimalNumber(text)) {
        // Tested before rounding, so "1500.0" shows no decimals but "12.999" shows "13,00". A tiny
        // negative such as "-0.001" rounds to "-0,00" and then loses its sign.
        const bool isWhole = std::trunc(*value) == *value;
        number = unsignedZero(locale().toString(*value, 'f', isWhole ? 0 : 2));
    } else {
        return text;
    }
    return number + u" €"_s;
}

QString grouped(const QString &text)
{
    if (const std::optional<qint64> whole = wholeNumber(text))
        return locale().toString(*whole);
    const std::optional<double> value = decimalNumber(text);
    if (!value)
        return text;
    QString number = locale().toString(*value, 'f', 3);
    const QString decimalPoint = locale().decimalPoint();
    // Zeros are cut only behind a decimal comma, or 100 would shrink to 1. "2.50" goes from
    // "2,500" to "2,5"; "3.0001" goes from "3,000" to "3," and then to "3".
    if (number.contains(decimalPoint)) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(decimalPoint))
            number.chop(decimalPoint.size());
    }
    return unsignedZero(number);
}

QString age(const QString &birthDate, const QDateTime &today)
{
    const std::optional<QDate> birth = parseDate(birthDate);
    if (!birth)
        return {};
    const QDate day = today.date();
    qint64 months = qint64(day.year() - birth->year()) * 12 + (day.month() - birth->month());
    // The last month counts only once its day is reached: born 2023-11-20, on 2024-02-10 the sum
    // 12 + (2 - 11) gives 3, lowered to 2.
    if (day.day() < birth->day())
        --months;
    if (months >= 24)
        return QString::number(months / 12) + u" ans"_s;
    if (months >= 12)
        return u"1 an"_s;
    if (months >= 1)
        return QString::number(months) + u" mois"_s;
    const qint64 weeks = daysBetween(*birth, day) / 7;
    if (weeks >= 2)
        return QString::number(weeks) + u" semaines"_s;
    // Anything under 14 days ends here, including the day of birth and a birth date still to come.
    return u"1 semaine"_s;
}

QString capitalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString capitalized = text;
    capitalized[0] = text.at(0).toUpper();
    return capitalized;
}

QString oneLine(QString text)
{
    // The pair goes first; replacing CR alone before it would turn one CR LF into two separators.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text.replace(u"\n"_s, u", "_s);
}

QString joined(QStringList parts)
{
    // A null QString equals an empty one, so this removes both.
    parts.removeAll(QString());
    return parts.join(u" · "_s);
}

QString counted(qsizetype count, const QString &one, const QString &many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

} // namespace toravel::format
