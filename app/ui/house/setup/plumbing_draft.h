#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"
#include "core/vocabulary.h"
#include "ui/house/setup/drafts.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// The water side of a home as the set-up wizard edits it: the main stop valve, the water
// meter, the water heater, the cold and hot manifolds with their outlets, and further points.
// Unlike the panel, it starts from the home's stored records where they exist, and writing
// the step writes them back.
namespace toravel::setup {

// The point types offered for further points, in the order offered (the main valve, the
// manifolds and the water heater have places of their own).
const LabelTable &otherPointTypes();

// One manifold: its point record and its outlets as lines of "label", "rooms" and "notes".
class ManifoldDraft {
public:
    // `manifold` is the stored record, or null for a new one.
    ManifoldDraft(const RecordSource &source, const QString &homeId, QString water,
        const EntityPtr &manifold, QDate today);

    const QString &water() const { return _water; }
    ItemDraft &item() { return _item; }
    const ItemDraft &item() const { return _item; }
    Lines &lines() { return _lines; }
    const Lines &lines() const { return _lines; }
    // Every outlet's label is blank (or there is none).
    bool blank() const;
    // Worth writing: changed, stored, or with an outlet named.
    bool due(const RecordSource &source) const;
    // The outlets as the drawing shows them: id, trimmed label and rooms, closed or not.
    QList<Json> outlets() const;
    // The manifold's record with its named outlets; stored outlets keep their other keys.
    Entity build(const RecordSource &source) const;
    // The stored outlets the build leaves out (removed, or their label emptied).
    QStringList droppedOutletIds() const;
    void dispose();

private:
    QString _water;
    ItemDraft _item;
    Lines _lines;
    QHash<QString, Json> _stored;
    QStringList _storedOrder;
};

class PlumbingDraft {
public:
    PlumbingDraft(const RecordSource &source, QString homeId, QDate today);

    ItemDraft &valve() { return *_valve; }
    ItemDraft &meter() { return *_meter; }
    ItemDraft &heater() { return *_heater; }
    ManifoldDraft &cold() { return *_cold; }
    ManifoldDraft &hot() { return *_hot; }
    ItemDrafts &others() { return _others; }

    // Meter, valve, heater, further points, cold then hot manifold, each when due; then the
    // appliances that took water from an outlet no longer there, without that reference; then
    // the points removed. Fails with a form's sentence.
    QList<Entity> build() const;
    void dispose();

private:
    bool due(const ItemDraft &draft) const;

    const RecordSource &_source;
    QString _homeId;
    std::unique_ptr<ItemDraft> _valve;
    std::unique_ptr<ItemDraft> _meter;
    std::unique_ptr<ItemDraft> _heater;
    std::unique_ptr<ManifoldDraft> _cold;
    std::unique_ptr<ManifoldDraft> _hot;
    ItemDrafts _others;
};

} // namespace toravel::setup
