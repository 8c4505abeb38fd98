/*
 * Turns a record into the one-line text under its title in a search result. The record's kind
 * picks which fields go into a list of parts, its place is added last, and the non-empty parts are
 * joined with " · ".
 */
#include "ui/records/search_lines.h"

#include "core/format.h"
#include "core/panel.h"
#include "core/queries.h"
#include "core/vocabulary.h"

namespace toravel::records {

using namespace Qt::StringLiterals;

QString describeResult(const RecordSource &source, const Entity &record, const QDateTime &today)
{
    const QString &kind = record.kind();
    const auto text = [&](const char *key) { return record.text(key); };
    QStringList parts;
    if (kind == u"circuit") {
        const QString rating = text("rating");
        // Parts may be empty here, since they are dropped before joining: a circuit numbered "Q5"
        // with no rating, not spare, without rooms or row label starts as "Q5" and four empty
        // strings.
        parts = { text("number"), rating.isEmpty() ? QString() : rating + u" A"_s,
            isSpare(record) ? u"libre"_s : QString(), roomsOf(record).join(u", "_s),
            rowLabelOf(source, record) };
    } else if (kind == u"project") {
        parts = { stageLabels().label(text("stage")), text("location") };
    } else if (kind == u"plumbing") {
        parts = { pointLabels().label(text("point")), text("location") };
    } else if (kind == u"equipment") {
        parts = { text("location"), text("brand"), text("reference") };
    } else if (kind == u"plant") {
        parts = { text("location") };
    } else if (kind == u"task" || kind == u"event" || kind == u"intervention") {
        const QString date = text("date");
        parts = { date.isEmpty() ? QString() : format::shortDate(date) };
    } else if (kind == u"document") {
        parts = { text("category"), text("year") };
    } else if (kind == u"vehicle") {
        parts = { text("type"), text("registration").toUpper() };
    } else if (kind == u"pet") {
        parts = { text("species"), text("breed") };
    } else if (kind == u"person") {
        const QString born = text("born");
        // Only this branch uses `today`; without a birth date no age is computed.
        parts = { born.isEmpty() ? QString() : format::age(born, today), text("bloodType") };
    } else {
        // Kinds not named above fall back to their address.
        parts = { text("address") };
    }
    // The place is appended before the empties are removed, so an empty place leaves no trailing
    // separator.
    parts.append(placeOf(source, record));
    parts.removeAll(QString());
    return parts.join(u" · "_s);
}

} // namespace toravel::records
