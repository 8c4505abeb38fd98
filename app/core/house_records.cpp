/*
 * Picks linked records out of a source and reads maps, lists and texts from JSON of uncertain
 * shape. mapsIn, textIn and stringIn check that they hold a map before looking up a key, and
 * return an empty result when it is missing. textIn converts a value of another type to text,
 * where stringIn accepts only a string.
 */
#include "core/house_records.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace toravel::house {

QList<EntityPtr> linked(
    const RecordSource &source, const QString &kind, std::string_view key, const QString &id)
{
    QList<EntityPtr> result;
    for (const EntityPtr &entity : source.list(kind)) {
        if (entity->text(key) == id)
            result.append(entity);
    }
    return result;
}

QList<EntityPtr> inHome(const RecordSource &source, const QString &kind, const QString &homeId)
{
    return linked(source, kind, "homeId", homeId);
}

QString titleOf(const Entity &entity)
{
    const auto found = entity.data().find("title");
    // A title stored as the number 12 reads "12"; a missing, null or text title is left to
    // Entity::title.
    if (found != entity.data().end() && !found->is_null() && !found->is_string())
        return plainText(*found);
    return entity.title();
}

QList<Json> mapsIn(const Json &map, std::string_view key)
{
    QList<Json> result;
    if (!map.is_object())
        return result;
    const auto found = map.find(std::string(key));
    if (found == map.end() || !found->is_array())
        return result;
    for (const Json &element : *found) {
        if (element.is_object())
            result.append(element);
    }
    return result;
}

Json jsonList(const QList<Json> &values)
{
    // Starting from an array makes an empty input give [] and not null.
    Json list = Json::array();
    for (const Json &value : values)
        list.push_back(value);
    return list;
}

QString textIn(const Json &map, std::string_view key)
{
    if (!map.is_object())
        return {};
    const auto found = map.find(std::string(key));
    if (found == map.end() || found->is_null())
        return {};
    return plainText(*found);
}

std::optional<QString> stringIn(const Json &map, std::string_view key)
{
    if (!map.is_object())
        return std::nullopt;
    const auto found = map.find(std::string(key));
    if (found == map.end() || !found->is_string())
        return std::nullopt;
    // get_ref throws on another type, so the is_string test above has to come first.
    return QString::fromStdString(found->get_ref<const std::string &>());
}

QString linesJoined(const QString &text)
{
    // CR LF stands first in the pattern so that the pair matches as one break and gives a single
    // ", ".
    static const QRegularExpression lineBreak(u"\\r\\n|\\r|\\n"_s);
    QString joined = text;
    return joined.replace(lineBreak, u", "_s);
}

} // namespace toravel::house
