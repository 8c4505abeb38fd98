#pragma once

#include "ui/forms/draft.h"
#include "ui/forms/fields.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace toravel {

// A change of a draft made by a control, run by the host's update.
using DraftChange = std::function<void()>;
// The host's update: runs the change (none for a keystroke), then brings every control of the
// host in line with the draft (DraftControl::sync), so ideas, visibility and automatic titles
// follow what is typed.
using DraftUpdate = std::function<void(const DraftChange &change)>;

struct InputOptions {
    std::optional<QSet<QString>> careTypes; // only these care types
    bool compact = false; // the set-up wizard's variants
    bool dense = false; // the dense text fields and pickers
    QString label; // replaces the field's label
};

// The control editing one field of a draft. It keeps no state of its own: sync reads the
// draft again and changes the widgets in place, so a field being typed in keeps its focus and
// cursor; only lists whose length changed are rebuilt.
class DraftControl : public QWidget {
    Q_OBJECT
public:
    DraftControl(Field field, QWidget *parent = nullptr);

    const Field &field() const { return _field; }
    void sync();
    void onSync(std::function<void()> sync) { _syncs.push_back(std::move(sync)); }

private:
    Field _field;
    std::vector<std::function<void()>> _syncs;
};

namespace draft_inputs {

// The weekday chips, Monday first.
const QStringList &weekdayNames();
// The care types of the care input, in order.
const QList<Labelled> &careTypes();
// The usual loads of a breaker, in order.
const QStringList &loadIdeas();
// The diseases a vaccine idea protects from; empty for another idea.
QString vaccineAside(const QString &idea);

// The caption of a control: the label (the option's, else the field's), " *" after it for a
// required field.
QString captionOf(const Field &field, const InputOptions &options = {});

// The control for the field, chosen by its input; the only way a field is ever shown. The
// draft outlives the control.
DraftControl *input(FormDraft &draft, const Field &field, DraftUpdate update,
    InputOptions options = {}, QWidget *parent = nullptr);

// The pickers the controls are built from.
DraftControl *assigneePicker(
    FormDraft &draft, const Field &field, const QString &caption, DraftUpdate update, bool dense);
DraftControl *roomPicker(
    FormDraft &draft, const Field &field, const QString &caption, DraftUpdate update, bool dense);
DraftControl *pickPicker(
    FormDraft &draft, const Field &field, const QString &caption, DraftUpdate update, bool dense);
DraftControl *choiceList(
    FormDraft &draft, const Field &field, const QString &caption, DraftUpdate update);
DraftControl *momentPicker(
    FormDraft &draft, const Field &field, const QString &caption, DraftUpdate update, bool dense);

} // namespace draft_inputs
} // namespace toravel
