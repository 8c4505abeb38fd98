/*
 * Formats, reads, adds and removes the height and weight measures of a person, and shows them in a
 * card. Adding runs from the dialog through typedMeasure(), which both enables the save button and
 * reads the accepted texts, to addTo(), which stores the result. Adding and removing both look the
 * person up again by id just before writing, because the one on screen may be out of date after a
 * dialog. MeasuresSection rebuilds its card from the stored person on each refresh. Measures are
 * held oldest first and shown in reverse.
 */
#include "ui/spaces/measures_section.h"

#include "core/data_values.h"
#include "core/errors.h"
#include "core/format.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/slices.h"
#include "ui/components/tiles.h"
#include "ui/records/section_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace toravel {

using namespace Qt::StringLiterals;

namespace measures {

// The test for a whole number comes before rounding: 112.0 gives "112" and 18.5 gives "18,5",
// while 17.96 is rounded to "18,0". QString::number() writes a dot, hence the replacement.
QString decimal(double value)
{
    if (std::trunc(value) == value)
        return QString::number(qint64(value));
    return QString::number(value, 'f', 1).replace(u'.', u',');
}

// Counts calendar months and ignores the day. March 2022 to February 2025 is 35 months and gives
// "en 2 ans", the rest being dropped. Years begin at 24 months, so "ans" is always plural. Within
// one month the days are counted instead.
QString span(QDate from, QDate to)
{
    const int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
    if (months > 23)
        return u"en %1 ans"_s.arg(months / 12);
    if (months >= 1)
        return u"en %1 mois"_s.arg(months);
    const qint64 days = daysBetween(from, to);
    return u"en "_s + format::counted(days, u"jour"_s, u"jours"_s);
}

// A quantity that was not measured is left out along with its separator: a height alone gives "104
// cm".
QString lineOf(const Measure &measure)
{
    QStringList parts;
    if (measure.height)
        parts.append(decimal(*measure.height) + u" cm"_s);
    if (measure.weight)
        parts.append(decimal(*measure.weight) + u" kg"_s);
    return parts.join(u" · "_s);
}

// Each quantity looks back on its own, so the two changes may refer to different earlier measures.
// If the previous measure has only a weight, the height is compared with an older one, and its
// span is longer. `index` must be valid for the list.
QString evolutionOf(const QList<Measure> &measures, qsizetype index)
{
    const Measure &current = measures.at(index);
    QStringList parts;
    // The pointer to member lets one search serve both height and weight.
    const auto part = [&](std::optional<double> Measure::*quantity, const QString &unit) {
        if (!(current.*quantity))
            return;
        for (qsizetype i = index - 1; i >= 0; --i) {
            const Measure &previous = measures.at(i);
            if (!(previous.*quantity))
                continue;
            // The sign is written separately, so decimal() gets the absolute value and a loss
            // shows a true minus sign instead of a hyphen. From 18 to 17 kg gives "−1 kg"; no
            // change gives "+0".
            const double change = *(current.*quantity) - *(previous.*quantity);
            parts.append((change >= 0 ? u"+"_s : u"\u2212"_s) + decimal(std::abs(change)) + u" "_s
                + unit + u" "_s + span(previous.date.date(), current.date.date()));
            return;
        }
    };
    part(&Measure::height, u"cm"_s);
    part(&Measure::weight, u"kg"_s);
    return parts.join(u", "_s);
}

// "112" with an empty weight gives a height alone; "112" with "abc" gives none, because text that
// cannot be read is not treated as an empty field.
std::optional<Typed> typedMeasure(const QString &height, const QString &weight)
{
    const auto read = [](const QString &text, double most, bool &refused) -> std::optional<double> {
        QString cleaned = text;
        cleaned.remove(QRegularExpression(u"\\s"_s)).replace(u',', u'.');
        if (cleaned.isEmpty())
            return std::nullopt;
        bool ok = false;
        // The range test below is written as a negation so that a NaN, for which every comparison
        // is false, is refused as well.
        const double value = cleaned.toDouble(&ok);
        // Text that does not read, or a value out of range, blocks the save.
        if (!ok || !(value > 0 && value <= most))
            refused = true;
        return ok ? std::optional(value) : std::nullopt;
    };
    bool refused = false;
    // Both reads share `refused`, so one bad field blocks the save even when the other is good.
    Typed typed { read(height, 300, refused), read(weight, 500, refused) };
    if (refused || (!typed.height && !typed.weight))
        return std::nullopt;
    return typed;
}

// The id and the measure are taken by value because a coroutine may go on after its caller's
// arguments are gone. `source` is a reference and has to outlive the task. The StateError reaches
// whoever awaits it.
QCoro::Task<> addTo(RecordSource &source, QString personId, Json measure)
{
    const EntityPtr person = source.find(personId);
    if (!person || person->deleted())
        throw StateError(u"Cette fiche n’existe plus."_s);
    // The qualified name picks the function of the outer namespace, not the addMeasure() of this
    // one, which opens the dialog.
    auto saving = toravel::addMeasure(source, *person, std::move(measure));
    co_await saving;
}

namespace {

// The result leaves the dialog by two ways: the texts through acceptedTexts(), the day through the
// shared `date`, which the caller reads after acceptance. Field 0 is the height and field 1 the
// weight, an order addMeasure() relies on.
FieldsDialog *measureDialog(
    QWidget *context, const QString &title, std::shared_ptr<QDate> date, QDate today)
{
    const auto build = [=](FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
        dialog.setFixedWidth(420);
        QVBoxLayout *column = dialogColumn(dialog, u"Mesure · "_s + title, u"measureTitle"_s);
        const auto field = [&](const QString &label, QLineEdit *edit, const QString &unit) {
            QLabel *caption = plainLabel(label, TextStyle::labelLarge);
            caption->setBuddy(edit);
            edit->setAccessibleName(label);
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            column->addWidget(caption);
            auto *row = new QHBoxLayout;
            row->addWidget(edit, 1);
            row->addWidget(plainLabel(unit));
            column->addLayout(row);
        };
        field(u"Taille"_s, fields.at(0), u"cm"_s);
        field(u"Poids"_s, fields.at(1), u"kg"_s);
        column->addWidget(plainLabel(u"L’un, l’autre ou les deux"_s, TextStyle::bodySmall));
        fields.at(0)->setFocus();

        QPushButton *day = makeButton({}, ButtonStyle::outlined, u"measureDate"_s);
        day->setIcon(icon(u"calendar_today"_s, currentPalette().color(currentPalette().primary)));
        const auto showDay
            = [day, date] { day->setText(u"Le "_s + format::longDate(isoDate(*date))); };
        showDay();
        // The button is held by a QPointer because the dialog may be closed while the date picker
        // is open; the picked day is then dropped. Cancelling the picker keeps the day as it was.
        QObject::connect(day, &QPushButton::clicked, &dialog,
            [date, today, showDay, from = QPointer<QPushButton>(day)] {
                components::launch(from, [=]() -> QCoro::Task<> {
                    auto picking = components::pickDate(from, QDate(1900, 1, 1), *date, today);
                    const std::optional<QDate> picked = co_await picking;
                    if (!from || !picked)
                        co_return;
                    *date = *picked;
                    showDay();
                });
            });
        column->addWidget(day, 0, Qt::AlignLeft);

        QPushButton *save = addDialogActions(
            dialog, *column, u"Enregistrer"_s, u"measureCancel"_s, u"measureSave"_s)
                                .action;
        // The button follows the same rule as the final reading, so it is enabled only for texts
        // that addMeasure() will accept.
        const auto follow = [save, fields] {
            save->setEnabled(typedMeasure(fields.at(0)->text(), fields.at(1)->text()).has_value());
        };
        for (QLineEdit *edit : fields)
            QObject::connect(edit, &QLineEdit::textChanged, save, follow);
        // textChanged has not fired yet at this point, so one direct call disables the button for
        // the two empty fields.
        follow();
        QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    };
    // The two empty strings are the starting texts of the two fields that `build` places.
    auto *dialog = new FieldsDialog({ QString(), QString() }, build, context);
    dialog->setObjectName(u"measureDialog"_s);
    return dialog;
}

} // namespace

// Ends quietly, with nothing stored, when there is no person, widget or controller, or when the
// dialog is cancelled.
QCoro::Task<> addMeasure(PagePart from, EntityPtr person)
{
    if (!person || !from.widget() || !from.context().hasController())
        co_return;
    const QDate today = from.context().today().date();
    auto date = std::make_shared<QDate>(today);
    const QPointer<FieldsDialog> dialog
        = measureDialog(from.widget(), titleText(*person), date, today);
    auto answering = acceptedTexts(dialog);
    const std::optional<QStringList> answer = co_await answering;
    if (!answer)
        co_return;
    // The dialog hands back texts, not numbers, so they are read again here.
    const std::optional<Typed> typed = typedMeasure(answer->at(0), answer->at(1));
    if (!typed)
        co_return;
    // The short id, the first eight characters of a new UUID, is what remove() later uses to find
    // the measure. A quantity left empty gets no key at all, rather than a zero.
    Json measure { { "id", newUuid().left(8).toStdString() },
        { "date", isoDate(*date).toStdString() } };
    if (typed->height)
        measure["height"] = *typed->height;
    if (typed->weight)
        measure["weight"] = *typed->weight;
    // Only the person's id is passed on, not the record, so addTo() has to fetch the current one.
    auto saving = from.attempting([id = person->id(), measure](OrvoController &controller) {
        return addTo(controller, id, measure);
    });
    co_await saving;
}

} // namespace measures

// Nothing is shown until refresh() runs. When the slices grow, the whole card is rebuilt with more
// rows.
MeasuresSection::MeasuresSection(PageContext context, QString personId, QWidget *parent)
    : QWidget(parent)
    , PageSection(*this, std::move(context))
    , _personId(std::move(personId))
{
    setObjectName(u"measuresSection"_s);
    _column = makeColumn(this);
    _slices = new Slices(measuresAtOnce, this);
    // The card shows the person one slice longer.
    connect(_slices, &Slices::grown, this, [this] { refresh(); });
}

// Null when the current content is not a SectionCard.
SectionCard *MeasuresSection::card() const
{
    return qobject_cast<SectionCard *>(content());
}

void MeasuresSection::refresh()
{
    if (!context().hasController())
        return;
    // A missing or deleted person leaves the last card and _person untouched.
    const EntityPtr stored = controller().find(_personId);
    if (!stored || stored->deleted())
        return;
    _person = stored;
    const Entity &person = *stored;
    const QList<Measure> all = measuresOf(person);
    const bool editable = controller().editable(person);
    records::RowsCard fields;
    fields.domain = domainOf(u"person");
    fields.title = u"Taille et poids"_s;
    fields.objectName = u"measuresCard"_s;
    fields.subtitle = all.isEmpty()
        ? u"Notez la taille et le poids de temps en temps : leur évolution s’affiche ici."_s
        : measures::lineOf(all.back()) + u", le "_s
            + format::longDate(isoDate(all.back().date.date()));
    // Counts back from the newest. With 250 measures and 100 shown, `i` runs from 249 down to 150.
    // With none, it starts at -1, below the bound of 0, and the loop is skipped.
    const qsizetype shown = _slices->shown(all.size());
    for (qsizetype i = all.size() - 1; i >= all.size() - shown; --i) {
        const Measure &measure = all.at(i);
        auto *row = new QWidget;
        row->setObjectName(u"measureRow"_s);
        auto *line = makeRow(row, gap::small);
        line->setContentsMargins(gap::small, gap::tiny, 0, gap::tiny);
        auto *texts = makeColumn(nullptr, 2);
        auto *title = plainLabel(measures::lineOf(measure), TextStyle::bodyLarge, row);
        title->setObjectName(u"measureLine"_s);
        title->setFont(interfaceFont(15, QFont::DemiBold));
        texts->addWidget(title);
        QString when = format::longDate(isoDate(measure.date.date()));
        // Given the full list, not just the rows shown, so the oldest visible row still finds the
        // measure before it.
        if (const QString change = measures::evolutionOf(all, i); !change.isEmpty())
            when += u" · "_s + change;
        auto *below = plainLabel(when, TextStyle::bodySmall, row);
        below->setObjectName(u"measureWhen"_s);
        below->setFont(interfaceFont(13));
        below->setWordWrap(true);
        texts->addWidget(below);
        line->addLayout(texts, 1);
        if (editable) {
            QAbstractButton *remove
                = makeIconButton(u"close"_s, u"Retirer cette mesure"_s, u"measureRemove"_s, row);
            // `this->` is needed because the local button hides the method of the same name. The
            // measure is copied, as `all` ends with this call.
            connect(remove, &QAbstractButton::clicked, this,
                [this, measure] { this->remove(measure); });
            line->addWidget(remove, 0, Qt::AlignVCenter);
        }
        fields.rows.append(row);
    }
    if (editable) {
        QPushButton *add = makeButton(u"Noter une mesure"_s, ButtonStyle::text, u"measureAdd"_s);
        add->setIcon(icon(u"add"_s, currentPalette().color(currentPalette().primary)));
        // _person is read at the click, not when the button is made.
        connect(add, &QPushButton::clicked, this, [this] {
            run([from = part(), person = _person] { return measures::addMeasure(from, person); });
        });
        fields.actions.append(add);
    }
    SectionCard *card = records::rowsCard(std::move(fields), this);
    replaceContent(*_column, card);
    // Each refresh makes a new card, so the slices have to be pointed at it again.
    _slices->follow(card);
}

void MeasuresSection::remove(const Measure &measure)
{
    if (!_person)
        return;
    // The message is built before the task starts, while `measure` is certainly alive: the
    // reference belongs to a button that a refresh may replace during the confirmation. The task
    // itself holds only copies.
    const QString message = measures::lineOf(measure) + u" le "_s
        + format::longDate(isoDate(measure.date.date())) + u"."_s;
    run([this, id = _personId, measureId = measure.id, message]() -> QCoro::Task<> {
        auto removing
            = confirmedAttempt({ u"Retirer"_s, message, u"Retirer cette mesure ?"_s, true },
                [id, measureId](OrvoController &controller) -> QCoro::Task<> {
                    // The person as stored now: a change synced meanwhile stays.
                    const EntityPtr person = controller.find(id);
                    // Unlike addTo(), which throws, a person gone meanwhile ends this quietly:
                    // there is nothing left to remove.
                    if (!person || person->deleted())
                        co_return;
                    // Goes by id rather than position, so measures added or removed during the
                    // confirmation cannot shift the target.
                    auto removal = removeMeasure(controller, *person, measureId);
                    co_await removal;
                });
        co_await removing;
    });
}

} // namespace toravel
