#include "core/data_values.h"

namespace toravel {

const Json *dataValue(const Json &map, std::string_view key)
{
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(std::string(key));
    if (found == map.end() || found->is_null())
        return nullptr;
    return &*found;
}

QString dataText(const Json &map, std::string_view key)
{
    const Json *value = dataValue(map, key);
    return value == nullptr ? QString() : plainText(*value);
}

bool dataFlag(const Json &map, std::string_view key)
{
    const Json *value = dataValue(map, key);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

const Json &dataList(const Json &map, std::string_view key)
{
    static const Json empty = Json::array();
    const Json *value = dataValue(map, key);
    return value != nullptr && value->is_array() ? *value : empty;
}

std::optional<QDateTime> isoMoment(const QString &text)
{
    // A date alone reads as local midnight.
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

QString titleText(const Entity &entity)
{
    const Json *title = dataValue(entity.data(), "title");
    if (title != nullptr && !title->is_string())
        return plainText(*title);
    return entity.title();
}

} // namespace toravel
