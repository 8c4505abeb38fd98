#include "core/recurrence.h"

#include "core/data_values.h"
#include "core/entity.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/vocabulary.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace toravel {

namespace {

// A stored integer (not a real): the form a day of the month is kept in.
std::optional<qint64> integerAt(const Json &data, const char *key)
{
    const Json *value = dataValue(data, key);
    if (value == nullptr)
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        return n > std::uint64_t(std::numeric_limits<qint64>::max())
            ? std::numeric_limits<qint64>::max()
            : qint64(n);
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    return std::nullopt;
}

// A number as a real; nothing for any other value.
std::optional<double> numberOf(const Json &value)
{
    if (!value.is_number())
        return std::nullopt;
    const double n = value.get<double>();
    if (std::isnan(n))
        return std::nullopt;
    return n;
}

// Only YYYY-MM-DD naming a real calendar day.
QDate strictDate(const QString &text)
{
    return plainDate(text);
}

// YYYY-MM-DD, or an ISO date and time whose own date is taken.
QDate lenientDate(const QString &text)
{
    if (const QDate date = strictDate(text); date.isValid())
        return date;
    if (text.size() <= 10 || text.at(10) != u'T' || !strictDate(text.left(10)).isValid())
        return {};
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    return moment.isValid() ? moment.date() : QDate();
}

// The date a task's next occurrence counts from: "planned" when it holds a value, else "date".
QDate baseDate(const Json &data)
{
    const char *key = dataValue(data, "planned") != nullptr ? "planned" : "date";
    const QDate base = strictDate(dataText(data, key));
    if (!base.isValid())
        throw FormatError(QStringLiteral("La date est incorrecte."));
    return base;
}

QString weekdayName(int day)
{
    static const QStringList names = { QStringLiteral("lundi"), QStringLiteral("mardi"),
        QStringLiteral("mercredi"), QStringLiteral("jeudi"), QStringLiteral("vendredi"),
        QStringLiteral("samedi"), QStringLiteral("dimanche") };
    return names.value(day - 1);
}

// Candidates offered to an event's series: each day once, the first offer deciding.
class Series {
public:
    Series(QDate start, QDate from, QDate end, const Json &data)
        : _start(start)
        , _from(from)
        , _end(end)
    {
        const Json *skipped = dataValue(data, "skipped");
        if (skipped == nullptr || !skipped->is_array())
            return;
        for (const Json &entry : *skipped)
            _skipped.insert(plainText(entry));
    }

    void offer(QDate date)
    {
        const QString iso = isoDate(date);
        if (_offered.contains(iso))
            return;
        _offered.insert(iso);
        if (date < _start || date < _from || date > _end || _skipped.contains(iso))
            return;
        _dates.append(date);
    }

    QList<QDate> dates() const { return _dates; }

private:
    QDate _start;
    QDate _from;
    QDate _end;
    QSet<QString> _skipped;
    QSet<QString> _offered;
    QList<QDate> _dates;
};

void weeklyOccurrences(
    Series &series, const Json &data, QDate start, QDate from, QDate end, qint64 count)
{
    // The cycle is anchored on the week of the first date, so every other week stays every
    // other week whatever range is asked.
    const QDate monday = start.addDays(1 - start.dayOfWeek());
    const QList<int> days = weekdaysOf(data, start);
    series.offer(start);
    qint64 week = 0;
    if (from > monday) {
        week = monday.daysTo(from) / 7;
        week -= week % count;
    }
    for (;; week += count) {
        const QDate first = monday.addDays(7 * week);
        if (!first.isValid() || first > end)
            break;
        for (int day : days)
            series.offer(first.addDays(day - 1));
    }
}

void steppedOccurrences(
    Series &series, const QString &unit, QDate start, QDate from, QDate end, qint64 count)
{
    // Candidates before the range are skipped without being computed: every candidate is
    // computed from the start, so leaving some out changes nothing else.
    qint64 index = 0;
    if (from > start) {
        if (unit == u"day") {
            index = start.daysTo(from) / count;
        } else {
            const qint64 months
                = (qint64(from.year()) - start.year()) * 12 + from.month() - start.month();
            index = months / (unit == u"month" ? count : 12 * count);
        }
    }
    for (;; ++index) {
        const QDate candidate = stepped(start, unit, count * index, start.day());
        if (!candidate.isValid() || candidate > end)
            break;
        series.offer(candidate);
    }
}

} // namespace

bool repeats(const Json &data)
{
    // Compared as stored: the agenda asks it of every event at each refresh.
    const Json *repeat = dataValue(data, "repeat");
    if (repeat == nullptr || !repeat->is_string())
        return false;
    const std::string &text = repeat->get_ref<const std::string &>();
    return text == "weekly" || text == "monthly" || text == "yearly";
}

QString unitOf(const Json &data)
{
    const QString unit = dataText(data, "repeatUnit");
    if (unit == u"day" || unit == u"week" || unit == u"month" || unit == u"year")
        return unit;
    const QString repeat = dataText(data, "repeat");
    if (repeat == u"weekly")
        return QStringLiteral("week");
    if (repeat == u"monthly")
        return QStringLiteral("month");
    if (repeat == u"yearly")
        return QStringLiteral("year");
    return {};
}

int everyOf(const Json &data)
{
    const Json *value = dataValue(data, "repeatEvery");
    const std::optional<double> every = value != nullptr ? numberOf(*value) : std::nullopt;
    if (!every || *every < 1)
        return 1;
    // Compared as a real before the conversion, so a huge value never reaches an int cast.
    return *every >= maxRepeatEvery ? maxRepeatEvery : int(*every);
}

QList<int> weekdaysOf(const Json &data, QDate date)
{
    QList<int> days;
    const Json *list = dataValue(data, "weekdays");
    if (list != nullptr && list->is_array()) {
        for (const Json &entry : *list) {
            const std::optional<double> day = numberOf(entry);
            if (day && *day >= 1 && *day <= 7 && !days.contains(int(*day)))
                days.append(int(*day));
        }
    }
    std::sort(days.begin(), days.end());
    if (days.isEmpty())
        days.append(date.dayOfWeek());
    return days;
}

QDate stepped(QDate date, QStringView unit, qint64 count, std::optional<int> day)
{
    if (!date.isValid())
        return {};
    if (unit == u"day")
        return date.addDays(count);
    if (unit == u"week")
        return date.addDays(7 * count);
    const qint64 months = unit == u"year" ? 12 * count : count;
    if (months > std::numeric_limits<int>::max() || months < std::numeric_limits<int>::min())
        return {};
    const QDate month = QDate(date.year(), date.month(), 1).addMonths(int(months));
    if (!month.isValid())
        return {};
    // A day past the end of a short month becomes its last day; a day below 1 (never saved,
    // but possible in a record from elsewhere) becomes the first.
    const int wanted = day.value_or(date.day());
    return QDate(month.year(), month.month(), std::clamp(wanted, 1, month.daysInMonth()));
}

QString nextDate(const Json &data, const QDateTime &now)
{
    const QDate base = baseDate(data);
    const QDate today = now.toLocalTime().date();
    const QString unit = unitOf(data);
    const int count = everyOf(data);
    if (unit.isEmpty())
        return isoDate(base);
    if (dataFlag(data, "afterDone"))
        return isoDate(stepped(today, unit, count));
    std::optional<int> day;
    // Brought near the month lengths first: a huge stored day must not wrap when narrowed.
    if (const std::optional<qint64> repeatDay = integerAt(data, "repeatDay"))
        day = int(std::clamp<qint64>(*repeatDay, 0, 32));
    return isoDate(stepped(base, unit, count, day));
}

Json seriesOf(const Json &data)
{
    const QString unit = unitOf(data);
    if (dataFlag(data, "afterDone") || (unit != u"month" && unit != u"year"))
        return Json::object();
    if (dataValue(data, "repeatDay") != nullptr) {
        const std::optional<qint64> day = integerAt(data, "repeatDay");
        if (day && *day > 28)
            return Json { { "repeatDay", *data.find("repeatDay") } };
        return Json::object();
    }
    const int day = baseDate(data).day();
    if (day > 28)
        return Json { { "repeatDay", day } };
    return Json::object();
}

Entity occurrence(const Entity &entity, QDate date)
{
    Json data = entity.data();
    data["date"] = isoDate(date).toStdString();
    return entity.copy({ .data = std::move(data) });
}

QList<QDate> occurrences(const Json &data, QDate from, QDate to)
{
    const QDate start = lenientDate(dataText(data, "date"));
    if (!start.isValid() || !from.isValid() || !to.isValid())
        return {};
    if (!repeats(data)) {
        if (start < from || start > to)
            return {};
        return { start };
    }
    const QDate until = lenientDate(dataText(data, "until"));
    const QDate end = until.isValid() && until < to ? until : to;
    const QString unit = unitOf(data);
    const qint64 count = everyOf(data);
    Series series(start, from, end, data);
    if (unit == u"week") {
        weeklyOccurrences(series, data, start, from, end, count);
        QList<QDate> dates = series.dates();
        std::sort(dates.begin(), dates.end());
        return dates;
    }
    steppedOccurrences(series, unit, start, from, end, count);
    return series.dates();
}

QList<QDate> occurrences(const Json &data, const QDateTime &from, const QDateTime &to)
{
    const QDateTime localFrom = from.toLocalTime();
    // A range that opens after midnight leaves its first day out: that day's midnight lies
    // before it.
    QDate first = localFrom.date();
    if (localFrom > first.startOfDay())
        first = first.addDays(1);
    return occurrences(data, first, to.toLocalTime().date());
}

std::optional<QString> repeatSummary(const Json &data)
{
    if (!repeats(data))
        return std::nullopt;
    const QString unit = unitOf(data);
    const int count = everyOf(data);
    QString head;
    if (count == 1) {
        head = unit == u"day"  ? QStringLiteral("Chaque jour")
            : unit == u"week"  ? QStringLiteral("Chaque semaine")
            : unit == u"month" ? QStringLiteral("Chaque mois")
                               : QStringLiteral("Chaque année");
    } else {
        const QString plural = repeatUnitLabels().label(unit);
        head = QStringLiteral("Tous les %1 %2").arg(count).arg(plural);
    }

    const Json *weekdays = dataValue(data, "weekdays");
    const QDate date = lenientDate(dataText(data, "date"));
    if (unit == u"week" && weekdays != nullptr && weekdays->is_array() && date.isValid()) {
        QStringList days;
        for (int day : weekdaysOf(data, date))
            days.append(QStringLiteral("le ") + weekdayName(day));
        const QString last = days.takeLast();
        head += u' ' + (days.isEmpty() ? last : days.join(u", ") + QStringLiteral(" et ") + last);
    }

    QStringList pieces { head };
    if (dataFlag(data, "afterDone"))
        pieces.append(QStringLiteral("à partir du jour où c’est fait"));
    const QString until = dataText(data, "until");
    if (strictDate(until).isValid())
        pieces.append(QStringLiteral("jusqu’au ") + format::longDate(until));
    return pieces.join(u", ");
}

} // namespace toravel
