#pragma once

#include "core/assignees.h"
#include "core/controller/record_source.h"
#include "core/entity.h"
#include "core/json.h"
#include "ui/forms/fields.h"
#include "ui/forms/text_editor.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace toravel {

// One operation or care of an intervention as the form edits it.
struct OperationLine {
    QString id;
    std::unique_ptr<TextEditor> label;
    std::unique_ptr<TextEditor> amount; // its price, as typed
};

// One thing a panel module feeds, and where.
struct LoadLine {
    QString id;
    std::unique_ptr<TextEditor> label;
    std::unique_ptr<TextEditor> room;
};

// The arguments of FormDraft::addOperation and addLoad; without an id the line gets a new one.
struct NewOperation {
    QString amount;
    QString label;
    std::optional<QString> id;
};
struct NewLoad {
    QString label;
    QString room;
    std::optional<QString> id;
};

// How the input controls show a draft. None of it is part of the signature: opening "more"
// chips or a supply slot is not a change of the record.
struct DraftDisplay {
    bool allOperations = false; // every operation suggestion shows, not only the first ones
    bool allLoads = false;
    bool allRooms = false;
    bool allIdeas = false;
    bool addingSupply = false; // an extra empty water-supply slot is open
    QSet<QString> freeMode; // the chips fields whose free value is being typed
    bool customAssignee = false; // the person in charge is typed, none of the choices
};

// The editable state of one form for one kind of record: the values being edited, the field
// list of the kind, one text editor per text-like field, the lines of an intervention's
// operations and of a module's loads, and the signature taken when it was made, so that the
// form can tell whether anything changed. It holds no widget: the input controls bind to its
// editors and write into its values, and `collect` turns it into the record's data. It reads
// the account's records (which must outlive it) and never writes them.
class FormDraft {
public:
    // `values` gives the context ("homeId", "vehicleId", "parentId", "panelId") and preset
    // values; the record's stored data wins over them. `today` is the form's today.
    FormDraft(
        const RecordSource &controller, QString kind, EntityPtr entity, Json values, QDate today);
    ~FormDraft();
    FormDraft(const FormDraft &) = delete;
    FormDraft &operator=(const FormDraft &) = delete;

    const RecordSource &controller() const { return _controller; }
    const QString &kind() const { return _kind; }
    // The record being edited; null for a new one.
    const EntityPtr &entity() const { return _entity; }
    // The current value of every data key. Text fields keep the text they had when the draft
    // was made: typing changes their editors, not these values (see `live`).
    Json &values() { return _values; }
    const Json &values() const { return _values; }
    // The values the draft was made with.
    const Json &given() const { return _given; }
    const QList<Field> &fields() const { return _fields; }
    QDate today() const { return _today; }

    // The editor of a text-like field, or of the free value of a chips field with `other`;
    // null when the form has none for that key.
    TextEditor *text(const QString &key) const;
    TextEditor *freeText(const QString &key) const;

    const std::vector<OperationLine> &operationLines() const { return _operations; }
    const std::vector<LoadLine> &loadLines() const { return _loads; }
    void addOperation(NewOperation line = {});
    void addLoad(NewLoad line = {});
    // Removes a line (and releases its editors); an index out of range does nothing.
    void removeOperation(qsizetype index);
    void removeLoad(qsizetype index);

    DraftDisplay &display() { return _display; }
    const DraftDisplay &display() const { return _display; }
    // Whether per-line prices show: decided on the first read (a line already has a price),
    // then only ever turned on.
    bool detailed();
    void setDetailed() { _detailed = true; }
    // Whether the item was timed when its reminder list was last set; none while no list was.
    std::optional<bool> timedAtOpen() const { return _timedAtOpen; }

    // The record's household, else the current one.
    std::optional<QString> household() const;

    // The state as a JSON text: values, texts, free texts and lines, each text trimmed.
    QString signature() const;
    // Nothing changed since the draft was made.
    bool untouched() const { return signature() == _opened; }
    // Whether the user entered something for the field, other than what it was given.
    bool filled(const Field &field) const;
    // Sets (or, with null, clears) a chosen value, then runs the field's change rule.
    void choose(const Field &field, const Json &value);
    // The reminder offsets shown: the stored list while the item keeps the timing it had
    // when the list was set, else the default (none for an item imported from Google, half an
    // hour before a timed item, 09:00 on the day of another).
    QList<qint64> reminders() const;
    // Adds the offset to the reminders shown, or removes it when present.
    void toggleReminder(qint64 minutes);
    // Adds or removes one month of a plant's care action.
    void toggleCareMonth(const QString &care, int month);
    // A title idea: the field's text becomes the title, and each preset fills its field when
    // that field is still empty.
    void takeIdea(const Field &field, const QString &title, const Json &presets);
    // Releases every editor and line; the draft is not used afterwards.
    void dispose();

    // The record's data, or a FormatError carrying the French sentence for the user; the
    // draft is left as it was, so the user corrects and collects again.
    Json collect() const;
    // The title made from the data, or the empty text.
    QString autoTitle(const Json &data) const;
    // The values with each text editor's trimmed text.
    Json live() const;
    bool shows(const Field &field) const;
    // The first field with that key, or null.
    const Field *field(const QString &key) const;
    // The value proposed for a field still without one, when it is among its options.
    std::optional<QString> proposed(const Field &field) const;
    // The record is for a pet or a person: care instead of operations.
    bool forPet() const;
    // The rotation as the form will save it.
    QList<Assignee> turn() const;

private:
    using Editors = std::vector<std::pair<QString, std::unique_ptr<TextEditor>>>;

    static TextEditor *editorIn(const Editors &editors, const QString &key);
    bool timed(const Json &values) const;
    void seedLoads();
    void repeatRule(Json &data) const;
    void assigneeRule(Json &data) const;

    const RecordSource &_controller;
    QString _kind;
    EntityPtr _entity;
    Json _values;
    Json _given;
    QDate _today;
    QList<Field> _fields;
    Editors _texts;
    Editors _freeTexts;
    std::vector<OperationLine> _operations;
    std::vector<LoadLine> _loads;
    DraftDisplay _display;
    std::optional<bool> _detailed;
    std::optional<bool> _timedAtOpen;
    QString _opened;
};

} // namespace toravel
