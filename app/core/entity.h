#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace toravel {

// Every kind of record, in the order used wherever records of several kinds are ranked.
inline constexpr std::array<QStringView, 17> kinds {
    u"household",
    u"home",
    u"vehicle",
    u"equipment",
    u"circuit",
    u"plant",
    u"intervention",
    u"task",
    u"event",
    u"document",
    u"panel",
    u"plumbing",
    u"project",
    u"pet",
    u"meter",
    u"person",
    u"note",
};

class Entity;

// Records are immutable and shared between the controller's lists and the screens; identity
// is pointer identity.
using EntityPtr = std::shared_ptr<const Entity>;

// A plant's care calendar: each care action with the months it is done in, in stored order.
using CareCalendar = std::vector<std::pair<QString, std::vector<qint64>>>;

// The fields `Entity::copy` may replace; each one left empty keeps the current value.
struct EntityChanges {
    std::optional<Json> data;
    std::optional<bool> deleted;
    std::optional<QStringList> readers;
    std::optional<QString> visibility;
    std::optional<QStringList> writers;
};

// The optional arguments of `Entity::create`.
struct NewEntity {
    std::optional<QString> householdId;
    QString visibility = QStringLiteral("private");
};

// The texts that records read together repeat (their kind, owner, household and visibility),
// each held once and shared by every record naming it: ten thousand records name a handful,
// and each copy would otherwise take a block of its own.
class RecordTexts {
public:
    // The text held for `utf8`, made on its first sight.
    QString operator()(const std::string &utf8);

private:
    QHash<QByteArray, QString> _held;
};

// One item the household keeps: an envelope of identity, ownership and sharing around the
// kind's own fields in `data`. All fields are fixed at construction; a change is a new record.
class Entity {
public:
    // `data` must be a JSON object (a type error otherwise). Without `updatedAt`, the record is
    // stamped with the current moment.
    Entity(QString id, QString kind, QString ownerId, std::optional<QString> householdId, Json data,
        QString visibility, qint64 revision = 0, bool deleted = false, QStringList readers = {},
        QStringList writers = {}, std::optional<QString> updatedAt = std::nullopt);

    // Reads the eleven-key form; strict on types (FormatError), lenient on missing optional keys.
    static Entity fromJson(const Json &map);
    // The same, taking over the map's "data" in place of copying it.
    static Entity fromJson(Json &&map);
    // The same, for records read in number: the texts they repeat are shared through `texts`.
    static Entity fromJson(Json &&map, RecordTexts &texts);
    // A new record with a random version 4 UUID, revision 0, no readers or writers, stamped now.
    static Entity create(
        const QString &kind, const QString &ownerId, Json data, const NewEntity &options = {});
    static EntityPtr share(Entity entity)
    {
        return std::make_shared<const Entity>(std::move(entity));
    }

    // Exactly the eleven keys, always in the same order; the form stored, sent and exported.
    Json toJson() const;
    // Goes through the JSON form, so the copy has fresh containers and the same checks on `data`.
    Entity copy(const EntityChanges &changes = {}) const;

    const QString &id() const { return _id; }
    const QString &kind() const { return _kind; }
    const QString &ownerId() const { return _ownerId; }
    const QString &visibility() const { return _visibility; }
    const QString &updatedAt() const { return _updatedAt; }
    const std::optional<QString> &householdId() const { return _householdId; }
    qint64 revision() const { return _revision; }
    bool deleted() const { return _deleted; }
    const QStringList &readers() const { return _readers; }
    const QStringList &writers() const { return _writers; }
    const Json &data() const { return _data; }

    // The data value in its plain text form; empty when absent or null. "name" falls back to
    // "filename" when absent or null.
    QString text(std::string_view key) const;
    // A number truncated toward zero or a text holding an integer (decimal or 0x hexadecimal);
    // absent for anything else or anything outside the 64-bit range.
    std::optional<qint64> integer(std::string_view key) const;
    // The data "title", or for a panel module titled after its uses, that title without
    // repeated uses. A title that is not a text is a FormatError.
    QString title() const;
    // The data "care"; a wrong shape is a FormatError, a month beyond 64 bits is left out.
    CareCalendar care() const;
    // Throws FormatError with the sentence of the first failing check.
    void validate() const;

private:
    QString _id;
    QString _kind;
    QString _ownerId;
    QString _visibility;
    QString _updatedAt;
    std::optional<QString> _householdId;
    qint64 _revision = 0;
    bool _deleted = false;
    QStringList _readers;
    QStringList _writers;
    Json _data;
};

// The comparison key of names and titles: lower case, French accents and ligatures flattened,
// the typographic apostrophe made plain.
QString fold(QStringView text);
// The automatic title of a panel module feeding several uses, repeated uses left out.
QString usesTitle(const QStringList &labels);

// YYYY-MM-DD from the value's own calendar fields.
QString isoDate(QDate date);
QString isoDate(const QDateTime &moment);
// True only for YYYY-MM-DD naming a real calendar day.
bool isIsoDate(QStringView text);
// The day a YYYY-MM-DD text names, read without the date-and-time parser; invalid for any
// other text, and for the year 0, which QDate does not have.
QDate plainDate(QStringView text);
// Whole days between the calendar dates of the two moments (daylight saving never counts).
qint64 daysBetween(const QDateTime &from, const QDateTime &to);
qint64 daysBetween(QDate from, QDate to);
// Local midnight (the day's first moment) of the calendar day `days` after the moment's own.
QDateTime addDays(const QDateTime &moment, qint64 days);
// 1 to 80 ASCII letters, digits, "_" and "-"; any value that is not a text is not one.
bool isIdentifier(QStringView text);
bool isIdentifier(const Json &value);

// The plain text form of any JSON value: texts unchanged, integers in decimal, reals through
// `realText`, "true"/"false", lists "[a, b]", maps "{k: v}"; null is "null".
QString plainText(const Json &value);
// The shortest decimal form that reads back as the same number, ".0" on whole values,
// exponent form from 1e21 up and below 1e-6 ("12.0", "1e-7", "1e+21").
QString realText(double value);
// A decimal number written with a point (sign, exponent and surrounding white space allowed),
// read in the C locale; absent for anything else and for values beyond the finite range.
std::optional<double> decimalNumber(QStringView text);

// A UTC moment as stored in `updatedAt`: three fractional digits, six when the microseconds
// are not zero, and a final "Z".
QString utcTimestamp(std::chrono::system_clock::time_point moment);
// A fresh random version 4 UUID, 36 lower-case characters.
QString newUuid();
// The id every device derives alike from the same source ids: a version 5 UUID in the RFC 4122
// URL namespace over "orvo-keslin:" and the parts joined by ":", 36 lower-case characters.
QString derivedId(const QStringList &parts);

} // namespace toravel
