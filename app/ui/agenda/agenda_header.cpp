/*
 * Turns clicks on the header card into calls of the callbacks in AgendaHeaderActions, without
 * moving the focus or changing the view itself. The constructor settles what depends on the view:
 * the names of the arrows, the selected chip and, for the list view alone, the week strip. The
 * title stays empty until showFocus runs, so the owner calls that after building the header and
 * again when the focus moves.
 */
#include "ui/agenda/agenda_header.h"

#include "design.h"
#include "ui/agenda/agenda_sections.h"
#include "ui/agenda/week_strip.h"
#include "ui/components/choices.h"
#include "ui/components/controls.h"
#include "ui/components/layouts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

AgendaHeader::AgendaHeader(CalendarView view, AgendaHeaderActions actions, QWidget *parent)
    : QWidget(parent)
    , _actions(std::move(actions))
{
    auto *outer = makeColumn(this);
    QFrame *card = agenda::card(this, u"agendaHeader"_s, gap::medium);
    outer->addWidget(card);
    // The cast relies on agenda::card giving its frame a vertical column. The column is kept
    // because showFocus adds the button back to today at its end later.
    _column = qobject_cast<QVBoxLayout *>(card->layout());
    _column->setSpacing(gap::small);
    auto *row = new QHBoxLayout;
    const auto [previousName, nextName] = agenda::stepNames(view);
    QAbstractButton *previous
        = makeIconButton(u"chevron_left"_s, previousName, u"agendaPrevious"_s, card);
    connect(previous, &QAbstractButton::clicked, this, [this] { _actions.step(-1); });
    row->addWidget(previous);
    _title = makeButton({}, ButtonStyle::text, u"agendaTitle"_s, card);
    _title->setFont(interfaceFont(16, QFont::Bold));
    _title->setProperty("textStyle", u"ink"_s);
    connect(_title, &QPushButton::clicked, this, [this] { _actions.pickDate(); });
    row->addWidget(_title, 1);
    QAbstractButton *next = makeIconButton(u"chevron_right"_s, nextName, u"agendaNext"_s, card);
    connect(next, &QAbstractButton::clicked, this, [this] { _actions.step(1); });
    row->addWidget(next);
    _column->addLayout(row);

    QStringList labels;
    for (const CalendarView each : calendarViews)
        labels.append(viewLabel(each));
    // A chip's index doubles as the enum value, which holds while calendarViews lists the views in
    // the order of their declaration: month is 2 and is the third chip.
    auto *chips = new ChoiceChips(labels, int(view), u"Vue"_s, false, card);
    chips->setObjectName(u"agendaViews"_s);
    connect(chips, &ChoiceChips::chosen, this, [this](std::optional<int> index) {
        if (index)
            _actions.chooseView(calendarViews.at(size_t(*index)));
    });
    _column->addWidget(chips, 0, Qt::AlignHCenter);
    if (view == CalendarView::list) {
        _strip = new WeekStrip({}, {}, {}, card);
        connect(_strip, &WeekStrip::chosen, this, [this](QDate day) { _actions.focusOn(day); });
        _column->addWidget(_strip);
    }
}

void AgendaHeader::showFocus(
    const QString &title, QDate focus, QDate today, const std::function<bool(QDate)> &busy)
{
    _title->setText(title);
    _title->setAccessibleName(title + u", choisir une date"_s);
    if (_strip)
        _strip->showWeek(focus, today, busy);
    // On today the button has no use and is deleted; the QPointer then turns null, so the next
    // other day builds a new one, while moving between two other days keeps it.
    if (focus == today) {
        delete _back;
        return;
    }
    if (_back)
        return;
    QWidget *card = _title->parentWidget();
    _back = makeButton(u"Revenir à aujourd’hui"_s, ButtonStyle::text, u"agendaToday"_s, card);
    connect(_back, &QPushButton::clicked, this, [this] { _actions.goToday(); });
    _column->addWidget(_back, 0, Qt::AlignHCenter);
}

} // namespace toravel
