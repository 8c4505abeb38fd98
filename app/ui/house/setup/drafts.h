#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/home_setup.h"
#include "core/json.h"
#include "ui/forms/draft.h"
#include "ui/forms/text_editor.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// What the set-up wizard holds while the user types: drafts of the home and of lists of lines,
// turned into records only when a step is saved. Nothing here writes except `HomeDraft::save`;
// the builders return records for one `saveAll`, or fail with a sentence for
// the user and return nothing, so a step is written whole or not at all.
namespace toravel::setup {

// The record `id` with the values merged into its data, not saved: a blank text or an empty
// map removes the key, a text is trimmed, anything else is set as it is. A record that does
// not exist, or exists only as deleted, becomes a new record of the household under that id.
Entity upsert(
    const RecordSource &source, const QString &id, const QString &kind, const Json &values);
// A deleted copy of each record named that still exists and is not deleted.
QList<Entity> removed(const RecordSource &source, const QStringList &ids);

// One line of a list: the form of one record, under the id it will be written with.
class ItemDraft {
public:
    ItemDraft(const RecordSource &source, const QString &kind, Json values, QDate today,
        EntityPtr entity = nullptr, bool keep = false);

    const QString &id() const { return _id; }
    FormDraft &form() { return *_form; }
    const FormDraft &form() const { return *_form; }
    // Written even when never touched (a line added from a proposal).
    bool keep() const { return _keep; }
    bool expanded = false; // its "Plus de détails" is open

    // The line would be written: kept, or changed since it was made.
    bool written() const { return _keep || !_form->untouched(); }
    // The trimmed text of the field, else its value as text.
    QString line(const QString &key) const;
    // The record data: every field of the form cleared first, so a field emptied removes the
    // key from a stored record; then the form's collected data; then `given`. Fails with the
    // form's own sentences.
    Json data(const Json &given = Json::object()) const;
    void dispose() { _form->dispose(); }

private:
    QString _id;
    std::unique_ptr<FormDraft> _form;
    bool _keep;
};

// The ordered lines of one kind of record.
class ItemDrafts {
public:
    ItemDrafts(const RecordSource &source, QString kind, Json base, QDate today);

    const QString &kind() const { return _kind; }
    const std::vector<std::unique_ptr<ItemDraft>> &items() const { return _items; }
    // The ids of the lines the user removed, in order; never emptied, so a removal is
    // written at every build until the record is deleted.
    const QStringList &removedIds() const { return _removedIds; }

    // A new line over the base values and then `values`, appended.
    ItemDraft &add(const Json &values = Json::object(), bool keep = false);
    void remove(const ItemDraft &line);
    // Takes a line out without counting it removed (it moves to another list), and puts one in.
    std::unique_ptr<ItemDraft> take(const ItemDraft &line);
    void insert(qsizetype index, std::unique_ptr<ItemDraft> line);
    qsizetype indexOf(const ItemDraft &line) const;

    // Each line's id and form signature, then the removed ids: changes with any edit, line
    // added (even empty) or removed.
    QString signature() const;
    void dispose();

private:
    const RecordSource &_source;
    QString _kind;
    Json _base;
    QDate _today;
    std::vector<std::unique_ptr<ItemDraft>> _items;
    QStringList _removedIds;
};

// One line of plain texts by column (a manifold's outlets), with its other values kept aside.
class Line {
public:
    Line(const QStringList &columns, QString id, const Json &values, Json choices);

    const QString &id() const { return _id; }
    // The editor of a column; null for a column the line does not have.
    TextEditor *text(const QString &column) const;
    // The trimmed text of a column; empty for a column the line does not have.
    QString operator[](const QString &column) const;
    Json &choices() { return _choices; }
    const Json &choices() const { return _choices; }
    void dispose() { _texts.clear(); }

private:
    QString _id;
    std::vector<std::pair<QString, std::unique_ptr<TextEditor>>> _texts;
    Json _choices;
};

class Lines {
public:
    explicit Lines(QStringList columns);

    const QStringList &columns() const { return _columns; }
    const std::vector<std::unique_ptr<Line>> &lines() const { return _lines; }
    const QStringList &removedIds() const { return _removedIds; }

    // Without an id the line gets a fresh whole UUID; texts start from `values` (text form).
    Line &add(const Json &choices = Json::object(), std::optional<QString> id = std::nullopt,
        const Json &values = Json::object());
    void remove(const Line &line);
    // Puts the line at `index`, kept within the list.
    void move(const Line &line, qsizetype index);
    qsizetype indexOf(const Line &line) const;
    void dispose();

private:
    QStringList _columns;
    std::vector<std::unique_ptr<Line>> _lines;
    QStringList _removedIds;
};

// The home step: the home's form, under the id it will be written with.
class HomeDraft {
public:
    // A new home starts as a "Maison".
    HomeDraft(const RecordSource &source, EntityPtr home, QDate today);

    const QString &homeId() const { return _homeId; }
    FormDraft &form() { return *_form; }
    TextEditor *name() const { return _form->text(QStringLiteral("title")); }
    // Fails without a name; makes a household first when there is none. A field emptied here
    // keeps the home's stored value.
    QCoro::Task<void> save(RecordSource &source);
    void dispose() { _form->dispose(); }

private:
    QString _homeId;
    std::unique_ptr<FormDraft> _form;
};

// The records of each item step, or a FormatError naming what is missing.
QList<Entity> buildEquipment(const RecordSource &source, const ItemDrafts &lines);
QList<Entity> buildPlants(const RecordSource &source, const ItemDrafts &lines);
QList<Entity> buildReminders(const RecordSource &source, const ItemDrafts &lines);
QList<Entity> buildVehicles(const RecordSource &source, const ItemDrafts &lines);
QList<Entity> buildPets(const RecordSource &source, const ItemDrafts &lines);

} // namespace toravel::setup
