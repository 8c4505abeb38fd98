#pragma once

#include "core/entity.h"
#include "core/json.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace toravel {

// One box of a checklist note, as the editor and the merge handle it.
struct Box {
    bool done = false;
    QString id;
    QString label;

    bool operator==(const Box &) const = default;
};

// The boxes stored in data "checklist", in order; elements that are not maps are skipped, and a
// "checklist" that is not a list reads as no boxes.
std::vector<Box> boxesOf(const Json &data);
// How many of those boxes are not ticked, without reading their texts.
qsizetype openBoxCount(const Json &data);
// The stored form of the boxes: "id", "label", and "done" only on ticked boxes.
Json boxesData(const std::vector<Box> &boxes);
// The data turned into a text note ("text") or a checklist ("list"); the data itself when it is
// already in that mode. Every conversion to a checklist makes new box ids.
Json switchMode(Json data, QStringView mode);
// The typed title, or one made from the first line or box; never empty.
QString noteTitle(const Json &data);
// A fresh box id: the first 8 characters of a random version 4 UUID.
QString newBoxId();

// The three-way merge of two concurrent versions of a note (JSON forms of the record) against
// their common base. Absent when there is no base, a version is not a note, local or remote is
// deleted, a version has a malformed "data" or "checklist", or both sides changed one value
// differently: the conflict is then left to the user.
std::optional<Json> mergeNotes(const Json &base, const Json &local, const Json &remote);

// What the note editor saves: its edited copy, merged with the stored note when a newer server
// version arrived since the editor loaded `base`. `stored` may be null (the note is gone).
Entity joinedWith(const Entity &base, const Entity &edited, const Entity *stored);

} // namespace toravel
