/*
 * Reads single fields out of record JSON and turns them into plain values, without throwing when a
 * value has the wrong type. The readers that take a key all go through dataValue, which makes a
 * missing key and a null value the same null pointer, so each has one absent case to answer with
 * its own default.
 */
#include "core/data_values.h"

namespace toravel {

const Json *dataValue(const Json &map, std::string_view key)
{
    const Json *found = memberOf(map, key);
    return found == nullptr || found->is_null() ? nullptr : found;
}

QString dataText(const Json &map, std::string_view key)
{
    const Json *value = dataValue(map, key);
    return value == nullptr ? QString() : plainText(*value);
}

bool dataFlag(const Json &map, std::string_view key, bool otherwise)
{
    const Json *value = dataValue(map, key);
    return value != nullptr && value->is_boolean() ? value->get<bool>() : otherwise;
}

const Json &dataList(const Json &map, std::string_view key)
{
    // The list is returned by reference, so the fallback must outlive the call. Otherwise the
    // reference points into `map`, which the caller has to keep alive.
    static const Json empty = Json::array();
    const Json *value = dataValue(map, key);
    return value != nullptr && value->is_array() ? *value : empty;
}

QList<Json> dataMaps(const Json &map, std::string_view key)
{
    // Each map is copied out, so the result stays usable after `map` is gone.
    QList<Json> maps;
    for (const Json &element : dataList(map, key)) {
        if (element.is_object())
            maps.append(element);
    }
    return maps;
}

std::optional<QString> dataString(const Json &map, std::string_view key)
{
    const Json *value = dataValue(map, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string &>());
}

QString stringOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string &>())
                             : QString();
}

Json jsonList(const QList<Json> &values)
{
    Json list = Json::array();
    for (const Json &value : values)
        list.push_back(value);
    return list;
}

std::optional<QDateTime> isoMoment(const QString &text)
{
    // A date alone reads as local midnight; most stored values are one, read without the
    // date-and-time parser.
    if (const QDate day = plainDate(text); day.isValid())
        return day.startOfDay();
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

QString titleText(const Entity &entity)
{
    const Json *title = dataValue(entity.data(), "title");
    QString text = title != nullptr && !title->is_string() ? plainText(*title) : entity.title();
    // Laying out a megabyte of title takes seconds each time it is shown, for what no screen
    // shows; the user can never write more than 180 characters.
    if (text.size() > titleTextLength) {
        // One place is left for the ellipsis: 999 characters are kept and the result is 1000 long.
        // When the 999th is the first half of a surrogate pair it goes too, since half a pair is
        // no character.
        qsizetype cut = titleTextLength - 1;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
        text.append(u'…');
    }
    return text;
}

} // namespace toravel
