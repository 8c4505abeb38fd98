/*
 * Shows a local change that could not be settled with the server, and the ways out of it. The
 * constructor reads the status of the operation once and derives three things from it: the reason
 * in the heading, the lines of explanation and the buttons. For a conflict, the lines come from
 * operationDifferences(), which compares the local "entity" with the "remote" record. A click
 * emits a signal with the id of the operation and alters nothing here.
 */
#include "ui/settings/operation_issue.h"

#include "core/data_values.h"
#include "ui/components/controls.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/records/record_facts.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// Keys that tie a record to others or order it: the same on both sides in every way that
// matters to the user.
bool neverCompared(std::string_view key)
{
    // Matched on the whole key. A key added here disappears from the comparison, even when it is
    // the sole difference.
    static constexpr std::array<std::string_view, 6> keys { "homeId", "vehicleId", "parentId",
        "panelId", "sha256", "position" };
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Gives the "data" object of one side, or a shared empty object when the side or its data is
// missing or not an object. Callers can then walk the result without null checks. The result is a
// reference into `operation`, so it must not be kept longer than the operation.
const Json &dataOf(const Json &operation, const char *side)
{
    static const Json none = Json::object();
    const Json *record = dataValue(operation, side);
    if (record == nullptr || !record->is_object())
        return none;
    const Json *data = dataValue(*record, "data");
    return data != nullptr && data->is_object() ? *data : none;
}

// A missing side counts as not deleted here; operationDifferences() deals with a missing remote
// before it asks.
bool deletedSide(const Json &operation, const char *side)
{
    const Json *record = dataValue(operation, side);
    return record != nullptr && dataFlag(*record, "deleted");
}

QString statusOf(const Json &operation)
{
    return dataText(operation, "status");
}

} // namespace

QStringList operationDifferences(
    const Json &operation, const std::function<QString(const QString &)> &label)
{
    // The three cases of removal come first and return a single line, because a comparison key by
    // key would list the fields of a record that one side no longer has.
    if (dataValue(operation, "remote") == nullptr)
        return { u"Supprimé sur le serveur."_s };
    if (deletedSide(operation, "entity"))
        return { u"Supprimé ici, modifié sur le serveur."_s };
    if (deletedSide(operation, "remote"))
        return { u"Modifié ici, supprimé sur le serveur."_s };
    const Json &mine = dataOf(operation, "entity");
    const Json &theirs = dataOf(operation, "remote");
    // Local keys first, then those found on the server alone, so that a key present on both sides
    // is listed once. With "a" and "b" here and "b" and "c" there, the order is a, b, c.
    std::vector<std::string> keys;
    for (const auto &[key, value] : mine.items())
        keys.push_back(key);
    for (const auto &[key, value] : theirs.items()) {
        if (!mine.contains(key))
            keys.push_back(key);
    }
    QStringList lines;
    for (const std::string &key : keys) {
        if (neverCompared(key))
            continue;
        // The texts to be shown are compared, not the JSON values: two values that read the same
        // give no line. The list can thus be empty, when the sides differ just in keys that are
        // skipped.
        const QString here = dataText(mine, key);
        const QString there = dataText(theirs, key);
        if (here == there)
            continue;
        lines.append(label(QString::fromStdString(key)) + u"\u00a0: « "_s + here + u" » ici, « "_s
            + there + u" » sur le serveur"_s);
    }
    return lines;
}

OperationIssue::OperationIssue(const Json &operation, QWidget *parent)
    : QWidget(parent)
    , _id(dataText(operation, "id"))
{
    setObjectName(u"operationIssue"_s);
    auto *column = makeColumn(this, gap::tiny);
    column->setContentsMargins(0, gap::large, 0, 0);
    const QString status = statusOf(operation);
    const Json *entity = dataValue(operation, "entity");
    const QString title
        = entity != nullptr ? dataText(dataOf(operation, "entity"), "title") : QString();
    // A status other than "conflict" or "forbidden" falls into the last case, "blocked" included.
    const QString reason = status == u"conflict"_s ? u"modifié sur deux appareils"_s
        : status == u"forbidden"_s                 ? u"accès refusé"_s
                                                   : u"refusé par le serveur"_s;
    auto *heading = plainLabel(title + u" · "_s + reason, TextStyle::labelLarge, this);
    heading->setObjectName(u"issueHeading"_s);
    heading->setWordWrap(true);
    column->addWidget(heading);

    QStringList explanation;
    if (status == u"conflict"_s) {
        explanation = operationDifferences(operation, records::factLabel);
    } else if (status == u"forbidden"_s) {
        explanation = { u"Votre accès a été retiré ou ne permet pas cette modification."_s };
    } else {
        const QString error = dataText(operation, "error");
        // The operation's own error text is shown as it stands, with a general sentence when it is
        // empty.
        explanation = { error.isEmpty() ? u"Une information est à corriger."_s : error };
    }
    for (const QString &line : explanation) {
        auto *label = plainLabel(line, TextStyle::bodySmall, this);
        label->setObjectName(u"issueLine"_s);
        label->setWordWrap(true);
        column->addWidget(label);
    }

    auto *buttons = makeRow(nullptr, gap::tiny);
    // `signal` is a pointer to a member signal, which lets one helper serve the four of them. It
    // is copied into the handler, since the handler outlives this call.
    const auto addButton = [&](const QString &text, const QString &name, auto signal) {
        auto *button = makeButton(text, ButtonStyle::text, name, this);
        connect(button, &QPushButton::clicked, this, [this, signal] {
            Q_EMIT(this->*signal)(_id);
        });
        buttons->addWidget(button);
    };
    // A conflict offers the two versions. A blocked change can be corrected or dropped, and with
    // another status, such as "forbidden", dropping is the one way out.
    if (status == u"conflict"_s) {
        addButton(u"Garder ma version"_s, u"keepMine"_s, &OperationIssue::keepMine);
        addButton(u"Garder celle du serveur"_s, u"keepServer"_s, &OperationIssue::keepServer);
    } else if (status == u"blocked"_s) {
        addButton(u"Corriger"_s, u"correct"_s, &OperationIssue::correct);
        addButton(u"Abandonner"_s, u"drop"_s, &OperationIssue::drop);
    } else {
        addButton(u"Abandonner"_s, u"drop"_s, &OperationIssue::drop);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
}

} // namespace toravel
