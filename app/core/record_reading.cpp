#include "core/record_reading.h"

#include <cmath>

namespace toravel::reading {

QDate dateAt(const Json &object, std::string_view key)
{
    // Most stored values are a plain date: read straight to the day, without working out
    // the local moment that only the date-and-time form needs.
    const QString text = dataText(object, key);
    if (const QDate day = plainDate(text); day.isValid())
        return day;
    const std::optional<QDateTime> moment = isoMoment(text);
    return moment ? moment->date() : QDate();
}

std::optional<double> numberAt(const Json &object, std::string_view key)
{
    const Json *value = dataValue(object, key);
    if (value == nullptr)
        return std::nullopt;
    if (value->is_number()) {
        const double number = value->get<double>();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value->is_string())
        return decimalNumber(QString::fromStdString(value->get_ref<const std::string &>()));
    return std::nullopt;
}

QList<Json> mapsAt(const Json &object, std::string_view key)
{
    QList<Json> maps;
    for (const Json &item : dataList(object, key)) {
        if (item.is_object())
            maps.append(item);
    }
    return maps;
}

CareCalendar careOf(const Entity &entity)
{
    CareCalendar calendar;
    const Json *care = dataValue(entity.data(), "care");
    if (care == nullptr || !care->is_object())
        return calendar;
    for (const auto &[action, months] : care->items()) {
        std::vector<qint64> list;
        for (const Json &month : dataList(*care, action)) {
            // Months are 1 to 12; anything beyond the range of a whole number is no month.
            const double value = month.is_number() ? month.get<double>() : 0.0;
            if (month.is_number() && std::abs(value) < 1e15)
                list.push_back(qint64(value));
        }
        calendar.emplace_back(QString::fromStdString(action), std::move(list));
    }
    return calendar;
}

QString paddedTitle(const Entity &entity)
{
    return u' ' + fold(titleText(entity)) + u' ';
}

} // namespace toravel::reading
