#include "core/record_reading.h"

#include "core/errors.h"

#include <cmath>

namespace toravel::reading {

const Json *valueAt(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(std::string(key));
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

QString textAt(const Json &object, std::string_view key)
{
    const Json *value = valueAt(object, key);
    return value != nullptr ? plainText(*value) : QString();
}

QDate dateOf(const QString &text)
{
    if (isIsoDate(text))
        return QDate::fromString(text, Qt::ISODate);
    if (text.size() <= 10 || text.at(10) != u'T' || !isIsoDate(QStringView(text).left(10)))
        return {};
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    return moment.isValid() ? moment.date() : QDate();
}

QDate dateAt(const Json &object, std::string_view key)
{
    return dateOf(textAt(object, key));
}

std::optional<double> numberAt(const Json &object, std::string_view key)
{
    const Json *value = valueAt(object, key);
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
    const Json *list = valueAt(object, key);
    if (list == nullptr || !list->is_array())
        return maps;
    for (const Json &item : *list) {
        if (item.is_object())
            maps.append(item);
    }
    return maps;
}

QString titleOf(const Entity &entity)
{
    try {
        return entity.title();
    } catch (const FormatError &) {
        return entity.text("title");
    }
}

CareCalendar careOf(const Entity &entity)
{
    CareCalendar calendar;
    const Json *care = valueAt(entity.data(), "care");
    if (care == nullptr || !care->is_object())
        return calendar;
    for (const auto &[action, months] : care->items()) {
        std::vector<qint64> list;
        if (months.is_array()) {
            for (const Json &month : months) {
                // Months are 1 to 12; anything beyond the range of a whole number is no month.
                const double value = month.is_number() ? month.get<double>() : 0.0;
                if (month.is_number() && std::abs(value) < 1e15)
                    list.push_back(qint64(value));
            }
        }
        calendar.emplace_back(QString::fromStdString(action), std::move(list));
    }
    return calendar;
}

QString paddedTitle(const Entity &entity)
{
    return u' ' + fold(titleOf(entity)) + u' ';
}

} // namespace toravel::reading
