/*
 * Runs the agenda page from a small state: the focused day, the chosen view if there is one, and
 * whether the reminders are shown. User actions change that state and request a refresh; refresh
 * then sorts the records into days, decides whether the frame can stay, and updates the parts
 * inside it. Text keys remember what the frame, the grid and the Google bar were built from, so
 * unchanged parts keep their widgets, scroll and keyboard focus. The parts read their items
 * through itemsOn, which is why the sorting comes first.
 */
#include "ui/agenda/agenda_tab.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/agenda/agenda_header.h"
#include "ui/agenda/agenda_sections.h"
#include "ui/agenda/month_grid.h"
#include "ui/agenda/time_grid.h"
#include "ui/components/app_bar.h"
#include "ui/components/choices.h"
#include "ui/components/controls.h"
#include "ui/components/fab.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/panel.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/records/record_sheet.h"
#include "ui/records/todo_list.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

QWidget *gapOf(int height, QWidget *parent)
{
    auto *gap = new QWidget(parent);
    gap->setFixedHeight(height);
    return gap;
}

// Shows `fresh` in the layout of `holder` where `old` stood, or at its end without one; `old`
// goes.
void swapIn(QWidget *holder, QWidget *old, QWidget *fresh)
{
    // replaceWidget hands back the layout item that held the old widget, and the caller owns it.
    // Deleting the item does not delete the widget, which goes separately below.
    if (old)
        delete holder->layout()->replaceWidget(old, fresh);
    else
        holder->layout()->addWidget(fresh);
    delete old;
    fresh->show();
}

} // namespace

// Only the bar, the add button and the shortcuts are made here. The frame with the calendar or the
// reminders is built by the first refresh.
AgendaTab::AgendaTab(PageContext context, QWidget *parent)
    : Page(std::move(context), parent)
    , _focus(today().date())
{
    setObjectName(u"agendaTab"_s);
    _outer = makeColumn(this);
    auto *bar = new AppBar(u"Agenda"_s, this);
    for (QWidget *action : navigation().rootActions())
        bar->addAction(action);
    _outer->addWidget(bar);

    auto *fab = new ExtendedFab(u"add"_s, u"Ajouter"_s, this);
    fab->setObjectName(u"agendaAdd"_s);
    connect(fab, &QAbstractButton::clicked, this, &AgendaTab::add);
    _fab = fab;

    // The keys move the calendar whatever has the focus inside the tab, before the scroll
    // areas take them; text fields keep theirs.
    const auto bind = [this](QKeySequence keys, std::function<void()> action) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The reminders have no period to move through, so the keys do nothing there. The test is
        // made at each key press because the mode can change after the binding.
        connect(shortcut, &QShortcut::activated, this, [this, action = std::move(action)] {
            if (!_reminders)
                action();
        });
    };
    bind(QKeySequence(Qt::Key_Left), [this] { step(-1); });
    bind(QKeySequence(Qt::Key_PageUp), [this] { step(-1); });
    bind(QKeySequence(Qt::Key_Right), [this] { step(1); });
    bind(QKeySequence(Qt::Key_PageDown), [this] { step(1); });
    bind(QKeySequence(Qt::Key_Home), [this] { goToday(); });
    // The days sorted at the last refresh are of no use once the records have changed.
    connect(&controller(), &OrvoController::changed, this, [this] { _days.reset(); });
}

// Measures the whole window rather than the tab, as the width limits in agenda_days.h are window
// widths.
int AgendaTab::windowWidth() const
{
    return window()->width();
}

CalendarView AgendaTab::view() const
{
    // Until a view is chosen, the default is worked out anew at each call, so resizing the window
    // can switch between day and week. A choice stays in force at every width.
    return _view.value_or(agenda::defaultView(windowWidth()));
}

void AgendaTab::setFocusDay(QDate day)
{
    // An invalid date would leave the whole page without days to show, and the same date would
    // cost a refresh for nothing.
    if (!day.isValid() || day == _focus)
        return;
    _focus = day;
    requestRefresh();
}

void AgendaTab::chooseView(CalendarView view)
{
    _view = view;
    requestRefresh();
}

void AgendaTab::setReminders(bool reminders)
{
    if (reminders == _reminders)
        return;
    _reminders = reminders;
    requestRefresh();
}

void AgendaTab::step(int direction)
{
    setFocusDay(agenda::step(view(), _focus, direction));
}

void AgendaTab::goToday()
{
    setFocusDay(today().date());
}

QList<EntityPtr> AgendaTab::itemsOn(QDate day) const
{
    // Both ends of the sorted range are included. A day inside it that has no entry gives an empty
    // list without a search, because the sorting has already covered it; only days outside it are
    // looked up one by one.
    if (_days && day >= _days->from && day <= _days->to)
        return _days->items.value(day);
    return agenda::itemsOn(controller(), day);
}

// Prepares one range wide enough for what the coming refresh asks of itemsOn. In the list view
// with the focus on Thursday 10 July 2025, the strip starts on Monday 7 July and the coming days
// end on 9 August, so the range runs from 7 July to 9 August.
void AgendaTab::sortDays()
{
    // The days the view shows: the focus, its week, its month's grid, or its week's strip and
    // the coming days.
    const QDate monday = agenda::mondayOf(_focus);
    QDate from = monday;
    QDate to = monday.addDays(6);
    // The reminders do not show days, so they take the smallest range, the focus alone.
    switch (_reminders ? CalendarView::day : view()) {
    case CalendarView::day:
        from = to = _focus;
        break;
    case CalendarView::week:
        break;
    case CalendarView::month:
        from = month_grid::firstShown(_focus);
        // The range includes its last day, hence the minus one: five weeks from the first day
        // shown end 34 days after it.
        to = from.addDays(7 * month_grid::weeksShown(_focus) - 1);
        break;
    case CalendarView::list:
        to = std::max(to, _focus.addDays(agenda::daysAhead));
        break;
    }
    _days = Days { from, to, _book.between(controller(), from, to) };
}

TimeGrid *AgendaTab::timeGrid() const
{
    return _timeGrid;
}

MonthGrid *AgendaTab::monthGrid() const
{
    return _monthGrid;
}

QString AgendaTab::title() const
{
    return _title;
}

void AgendaTab::createAt(QDate day, int hour)
{
    // Someone who may only read gets no form, even if the call comes from a grid built before that
    // applied.
    if (controller().reader())
        return;
    openForm(this, context(), { .kind = u"event"_s, .values = agenda::eventValuesAt(day, hour) });
}

void AgendaTab::open(const EntityPtr &item)
{
    records::openSheet(part(), item);
}

void AgendaTab::add()
{
    if (controller().reader())
        return;
    // The form opens on the focused day, for a reminder as for an appointment.
    Json values = Json::object();
    values["date"] = isoDate(_focus).toStdString();
    if (_reminders) {
        openForm(this, context(), { .kind = u"task"_s, .values = std::move(values) });
        return;
    }
    // The panel can stay open for long and the tab may be destroyed meanwhile. The QPointer then
    // reads null, which is checked before the form is opened.
    QPointer<AgendaTab> from = this;
    run([from, values]() -> QCoro::Task<> {
        PanelContent content;
        content.title = u"Ajouter"_s;
        content.objectName = u"agendaAddPanel"_s;
        for (const auto &[kind, label] : { std::pair { u"event"_s, u"Un rendez-vous"_s },
                 std::pair { u"task"_s, u"Un rappel"_s } }) {
            // The tap handler needs the tile it belongs to, which does not exist yet while its own
            // arguments are being built. The shared pointer is captured empty and filled just
            // after construction; the QPointer inside also covers a tile that has gone.
            auto self = std::make_shared<QPointer<QWidget>>();
            auto *row
                = new ItemTile({ .title = label, .domain = domainOf(kind), .onTap = [self, kind] {
                                    if (*self)
                                        closePanel(*self, kind);
                                } });
            row->setObjectName(u"agendaAdd-"_s + kind);
            *self = row;
            content.body.append(row);
        }
        auto asking = showPanel(from, std::move(content));
        const std::optional<QVariant> chosen = co_await asking;
        // No value means the panel was closed without a choice. Otherwise the value is the kind
        // passed to closePanel by the tapped tile, and goes to the form unchanged.
        if (!chosen || !from)
            co_return;
        openForm(from, from->context(), { .kind = chosen->toString(), .values = values });
    });
}

// The picker starts from the focus as it was when asked. The answer goes through setFocusDay, so
// picking the same day again changes nothing.
void AgendaTab::pickFocus()
{
    QPointer<AgendaTab> from = this;
    const QDate initial = _focus;
    run([from, initial]() -> QCoro::Task<> {
        auto picking = components::pickDate(from, QDate(1900, 1, 1), initial, QDate(2200, 1, 1));
        const std::optional<QDate> picked = co_await picking;
        if (picked && from)
            from->setFocusDay(*picked);
    });
}

// Sums up what the size of the window decides about the layout: the view, whether the header can
// be pinned and whether the month is detailed. The week view with enough height and width gives
// "1/1/1"; resizing that leaves the key as it is needs no refresh.
QString AgendaTab::layoutKey() const
{
    const int available = height() - appBarHeight;
    return u"%1/%2/%3"_s.arg(int(view()))
        .arg(available >= agenda::pinnedHeight)
        .arg(windowWidth() >= agenda::detailedMonthWidth);
}

void AgendaTab::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    if (refreshes() > 0 && layoutKey() != _layoutKey)
        requestRefresh();
}

void AgendaTab::changeEvent(QEvent *event)
{
    Page::changeEvent(event);
    // The colours of the rows are taken as they are built: another palette gets a new frame.
    if (event->type() == QEvent::PaletteChange) {
        // A frame key built in refresh is never empty, so clearing it forces a new frame, and
        // buildFrame in turn forgets the keys of the grid and the Google bar.
        _frameKey.clear();
        requestRefresh();
    }
}

// Brings the page in line with the state in a fixed order: sort the days, compare the keys, build
// a new frame if needed, then fill it. The fab and the keyboard focus come last, as they depend on
// the widgets that remain.
void AgendaTab::refresh()
{
    sortDays();
    _layoutKey = layoutKey();
    const CalendarView shown = view();
    _title = agenda::title(shown, _focus);
    const bool grid = !_reminders && (shown == CalendarView::day || shown == CalendarView::week);
    // Settled before buildFrame, which reads it to choose the page. Only a time grid with enough
    // height below the app bar pins its header.
    _pinned = grid && height() - appBarHeight >= agenda::pinnedHeight;
    // The page keeps its scroll while it shows the same kind of content; a time grid showing
    // other days brings its focus into view instead.
    const QString frameKey = _reminders ? u"reminders"_s : u"%1/%2"_s.arg(int(shown)).arg(_pinned);
    const QList<QDate> days = agenda::gridDays(shown, _focus);
    // The first day and the number of days identify the grid's period. The number tells a Monday
    // shown alone from the week that starts on it, and moving the focus within one week leaves the
    // key unchanged.
    const QString daysKey
        = grid ? isoDate(days.constFirst()) + u"/"_s + QString::number(days.size()) : QString();
    const bool sameFrame = _frame && frameKey == _frameKey;
    const bool sameDays = sameFrame && daysKey == _daysKey;
    _frameKey = frameKey;
    _daysKey = daysKey;

    // A control of the content that had the keyboard and goes with what is built again hands
    // it to its like in the new content, else to the tab, so that the keys keep working from
    // one period to the next.
    QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = _frame && focused && _frame->isAncestorOf(focused);
    const QString focusName = hadFocus ? focused->objectName() : QString();
    // Turns null if the focused control is deleted during the rebuild, which is how the end of
    // this method knows that the focus needs a new home. The name is copied beforehand for the
    // same reason.
    const QPointer<QWidget> stays = hadFocus ? focused : nullptr;
    if (!sameFrame) {
        // The tab takes the keyboard before the old frame is deleted, so that Qt does not pass it
        // on to some other widget when the focused one goes.
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
        buildFrame();
    }
    showGoogleBar();
    if (_reminders) {
        // A new frame already comes with its reminders from buildFrame, so building them again
        // here is needed only when the frame was kept.
        if (sameFrame)
            showReminders();
    } else {
        // Only the list view's header has a week strip that asks whether a day is busy; the other
        // views pass an empty function.
        _header->showFocus(_title, _focus, today().date(),
            shown == CalendarView::list ? [this](QDate day) { return !itemsOn(day).isEmpty(); }
                                        : std::function<bool(QDate)>());
        showView(!sameDays);
    }
    // A frame created after the button lies above it in the stacking order and would cover it.
    _fab->raise();
    _fab->setVisible(!controller().reader());
    if (hadFocus && (!stays || !stays->hasFocus())) {
        if (!hasFocus() && !isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        if (!focusName.isEmpty()) {
            QPointer<QWidget> again = _frame->findChild<QWidget *>(focusName);
            // The move waits for the next turn of the event loop, when the new content has been
            // laid out and shown. By then another refresh may have deleted the control, hence the
            // QPointer and the tests.
            QTimer::singleShot(0, this, [again] {
                if (again && again->isVisible() && again->focusPolicy() != Qt::NoFocus)
                    again->setFocus(Qt::OtherFocusReason);
            });
        }
    }
}

// The index follows QBoxLayout, where a negative one appends at the end.
void AgendaTab::place(QBoxLayout *column, int index, QWidget *part)
{
    column->insertWidget(index, part);
    // Shown at once rather than on the next turn, so that the layout never runs without it and
    // the scroll is never cut to a shorter page meanwhile.
    part->show();
}

// Builds the new parts and points the members at them before the old frame is deleted. Headers,
// day list and reminders arrive here, while the Google bar and the grids are added by refresh
// afterwards. The keys of those later parts are cleared, as they describe widgets that go with the
// old frame.
void AgendaTab::buildFrame()
{
    _googleKey.clear();
    _gridKey.clear();
    QList<QWidget *> parts;
    if (_pinned) {
        auto *page = new PinnedPage(980, this);
        _scrolled = page->body();
        // The braces evaluate in order, so the parts are the top, the header and the view. The
        // first two go into the page's fixed header and only the view goes into the scrolling
        // body.
        parts = { buildTop(page), buildHeader(page), buildView(page->body()->widget()) };
        page->addHeader(parts.at(0));
        page->addHeader(parts.at(1));
        page->body()->addWidget(parts.at(2));
        delete _frame;
        _frame = page;
    } else {
        auto *body = new PageBody(980, this);
        // The distances between the parts come from gapOf widgets, so the layout adds none of its
        // own.
        body->column()->setSpacing(0);
        _scrolled = body;
        QWidget *content = body->widget();
        parts.append(buildTop(content));
        if (_reminders) {
            _reminderList = buildReminders(content);
            parts.append(_reminderList);
        } else {
            parts.append(buildHeader(content));
            parts.append(gapOf(gap::large, content));
            parts.append(buildView(content));
        }
        for (QWidget *part : std::as_const(parts))
            body->addWidget(part);
        delete _frame;
        _frame = body;
    }
    _frame->setObjectName(u"agendaFrame"_s);
    _outer->addWidget(_frame, 1);
    for (QWidget *part : std::as_const(parts))
        part->show();
}

QWidget *AgendaTab::buildTop(QWidget *parent)
{
    auto *top = new QWidget(parent);
    top->setObjectName(u"agendaTop"_s);
    _topColumn = makeColumn(top);
    auto *modes = new SegmentedSelector(
        { u"Calendrier"_s, u"Rappels"_s }, _reminders ? 1 : 0, u"Afficher"_s, top);
    modes->setObjectName(u"agendaModes"_s);
    modes->segment(0)->setIcon(icon(u"calendar_month"_s));
    modes->segment(1)->setIcon(icon(u"task_alt"_s));
    connect(
        modes, &SegmentedSelector::chosen, this, [this](int index) { setReminders(index == 1); });
    _topColumn->addWidget(modes);
    _topColumn->addWidget(gapOf(gap::large, top));
    return top;
}

// Replaces the bar only when something it shows has changed: the text, the error state, a running
// synchronisation or the demonstration mode. With the same key it also returns when there is no
// line, as there is then no bar to keep.
void AgendaTab::showGoogleBar()
{
    const std::optional<agenda::GoogleLine> line
        = agenda::googleLine(controller().googleLink(), now());
    const QString key = line ? u"%1/%2/%3/%4"_s.arg(line->text)
                                   .arg(line->error)
                                   .arg(controller().googleSyncing())
                                   .arg(controller().demo())
                             : QString();
    if (key == _googleKey && (_googleBar || !line))
        return;
    _googleKey = key;
    delete _googleGap;
    delete _googleBar;
    if (!line || !_topColumn)
        return;
    QWidget *top = _topColumn->parentWidget();
    _googleGap = gapOf(gap::small, top);
    _googleBar = buildGoogleBar(top);
    // The top column holds the mode selector at 0 and a large gap after it. Inserting at 1 and 2
    // puts the small gap and the bar between them.
    place(_topColumn, 1, _googleGap);
    place(_topColumn, 2, _googleBar);
}

// Expects a line to exist, as it is dereferenced without a test; showGoogleBar calls this only
// after finding one.
QWidget *AgendaTab::buildGoogleBar(QWidget *parent)
{
    const std::optional<agenda::GoogleLine> line
        = agenda::googleLine(controller().googleLink(), now());
    const Palette &palette = currentPalette();
    auto *bar = new QWidget(parent);
    bar->setObjectName(u"googleBar"_s);
    auto *row = makeRow(bar, gap::small);
    row->setContentsMargins(gap::tiny, 0, 0, 0);
    auto *calendar = new QLabel(bar);
    calendar->setPixmap(
        iconPixmap(u"calendar_today", palette.color(palette.muted), 18, devicePixelRatio()));
    row->addWidget(calendar);
    auto *text = plainLabel(line->text, TextStyle::bodyMedium, bar);
    text->setObjectName(u"googleText"_s);
    text->setFont(interfaceFont(13));
    text->setWordWrap(true);
    text->setProperty("textStyle", line->error ? u"danger"_s : u"muted"_s);
    row->addWidget(text, 1);
    const bool syncing = controller().googleSyncing();
    if (syncing) {
        auto *waiting = new QProgressBar(bar);
        waiting->setObjectName(u"googleSyncing"_s);
        // An equal minimum and maximum of 0 makes Qt show a busy indicator without a measured
        // progress.
        waiting->setRange(0, 0);
        waiting->setTextVisible(false);
        waiting->setFixedSize(18, 18);
        row->addWidget(waiting);
    }
    QPushButton *sync = makeButton(u"Synchroniser"_s, ButtonStyle::text, u"googleSync"_s, bar);
    if (!syncing)
        sync->setIcon(icon(u"sync"_s));
    // The demonstration has no server to ask.
    sync->setEnabled(!syncing && !controller().demo());
    connect(sync, &QPushButton::clicked, this, [this] {
        attempt([](OrvoController &controller) -> QCoro::Task<> {
            auto syncing = controller.syncGoogle();
            co_await syncing;
        });
    });
    row->addWidget(sync);
    return bar;
}

// The header takes the view at the moment of building. Choosing another view changes the frame
// key, which leads back here for a new header rather than an update of this one.
AgendaHeader *AgendaTab::buildHeader(QWidget *parent)
{
    _header = new AgendaHeader(view(),
        { .step = [this](int direction) { step(direction); },
            .pickDate = [this] { pickFocus(); },
            .chooseView = [this](CalendarView view) { chooseView(view); },
            .focusOn = [this](QDate day) { setFocusDay(day); },
            .goToday = [this] { goToday(); } },
        parent);
    return _header;
}

// Prepares the containers that showView fills. For day and week the card itself is the view part
// and receives the grid; the month puts its card above the day list, and the list view starts with
// the day list alone.
QWidget *AgendaTab::buildView(QWidget *parent)
{
    const CalendarView shown = view();
    if (shown == CalendarView::day || shown == CalendarView::week) {
        _viewPart = agenda::card(parent, u"gridCard"_s, gap::small);
        return _viewPart;
    }
    _viewPart = new QWidget(parent);
    auto *column = makeColumn(_viewPart);
    if (shown == CalendarView::month) {
        _monthCard = agenda::card(_viewPart, u"monthCard"_s, gap::small);
        column->addWidget(_monthCard);
        column->addWidget(gapOf(gap::large, _viewPart));
    }
    _dayList = new agenda::DayList(
        context(), [this](EntityPtr item) { open(item); }, _viewPart);
    column->addWidget(_dayList);
    return _viewPart;
}

void AgendaTab::showView(bool reveal)
{
    const CalendarView shown = view();
    if (shown == CalendarView::day || shown == CalendarView::week) {
        showTimeGrid(reveal);
        return;
    }
    if (shown == CalendarView::month) {
        MonthGridFields fields;
        fields.month = _focus;
        fields.selected = _focus;
        fields.itemsOn = [this](QDate day) { return itemsOn(day); };
        fields.onDay = [this](QDate day) { setFocusDay(day); };
        fields.detailed = windowWidth() >= agenda::detailedMonthWidth;
        fields.now = [this] { return now(); };
        // The grid in place is asked first whether it can show the new fields. Only when it
        // refuses are they moved into a new grid, so they must still be intact after the call.
        if (!_monthGrid || !_monthGrid->showAgain(fields)) {
            auto *grid = new MonthGrid(std::move(fields), _monthCard);
            swapIn(_monthCard, _monthGrid, grid);
            _monthGrid = grid;
        }
    }
    showDays();
}

// Has three outcomes, from cheapest to dearest: nothing when the key is the same, an update of the
// grid in place, or a new grid. `reveal` rules out the second, since bringing the focus into view
// is done by a new grid.
void AgendaTab::showTimeGrid(bool reveal)
{
    const CalendarView shown = view();
    const QList<QDate> days = agenda::gridDays(shown, _focus);
    // Items are never changed in place: the same ones on the same days at the same minute make
    // the same grid.
    QString key = now().toString(u"yyyyMMddhhmm"_s) + (controller().reader() ? u"r"_s : u"w"_s);
    for (const QDate day : days) {
        key += u'|' + isoDate(day);
        for (const EntityPtr &item : itemsOn(day))
            key += u'/' + QString::number(quintptr(item.get()), 16);
    }
    if (_timeGrid && key == _gridKey)
        return;
    _gridKey = key;
    TimeGridFields fields;
    fields.days = days;
    fields.itemsOn = [this](QDate day) { return itemsOn(day); };
    fields.onOpen = [this](EntityPtr item) { open(item); };
    if (!controller().reader())
        fields.createAt = [this](QDate day, int hour) { createAt(day, hour); };
    if (shown == CalendarView::week) {
        fields.onDayHeader = [this](QDate day) {
            // The focus is set directly because chooseView requests the refresh for both changes.
            // Through setFocusDay, a click on the day already focused would return early.
            _focus = day;
            chooseView(CalendarView::day);
        };
    }
    fields.now = [this] { return now(); };
    // The same days keep their grid and its buttons; other days bring their focus into view.
    if (_timeGrid && !reveal && _timeGrid->showAgain(fields))
        return;
    auto *grid = new TimeGrid(std::move(fields), reveal, _viewPart);
    swapIn(_viewPart, _timeGrid, grid);
    _timeGrid = grid;
}

void AgendaTab::showDays()
{
    _dayList->showDay(_focus, itemsOn(_focus));
    if (view() != CalendarView::list)
        return;
    // The section is made only when first needed and placed at the end, below the focus's day.
    // When it reports no items it is deleted, so that no heading stands above an empty card.
    if (!_coming) {
        _coming = new agenda::ComingDays(
            context(), [this](EntityPtr item) { open(item); }, _viewPart);
        place(qobject_cast<QBoxLayout *>(_viewPart->layout()), -1, _coming);
    }
    if (!_coming->showDays(_focus, today().date(), [this](QDate day) { return itemsOn(day); }))
        delete _coming;
}

void AgendaTab::showReminders()
{
    // The reminders are few: built again, in the place of the list shown.
    QWidget *fresh = buildReminders(_reminderList->parentWidget());
    swapIn(_reminderList->parentWidget(), _reminderList, fresh);
    _reminderList = fresh;
}

// Builds up to three parts: the open reminders or a hint, the button for the completed ones, and
// their list. It returns early when nothing is completed, which leaves out the button too, or when
// the completed ones are hidden.
QWidget *AgendaTab::buildReminders(QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(u"remindersList"_s);
    auto *column = makeColumn(section, gap::small);
    QFrame *current = agenda::card(section, u"openReminders"_s);
    const QList<Todo> reminders = agenda::openReminders(controller(), now());
    if (reminders.isEmpty()) {
        auto *hint = new EmptyHint(u"Aucun rappel en cours."_s, {}, {}, current);
        hint->setObjectName(u"noReminders"_s);
        current->layout()->addWidget(hint);
    }
    const auto opener = [this](EntityPtr item) { open(item); };
    if (!reminders.isEmpty()) {
        QList<records::TodoRow> rows;
        for (const Todo &todo : reminders)
            rows.append(records::TodoRow::todoRow(context(), todo));
        records::TodoList *list = agenda::itemList(context(), u"Rappels"_s, opener, current);
        list->setObjectName(u"openRows"_s);
        list->setRows(std::move(rows));
        current->layout()->addWidget(list);
    }
    column->addWidget(current);

    const QList<EntityPtr> done = agenda::doneReminders(controller());
    if (done.isEmpty())
        return section;
    QPushButton *toggle
        = makeButton(_showDone ? u"Masquer les rappels terminés"_s
                               : u"Voir les rappels terminés (%1)"_s.arg(done.size()),
            ButtonStyle::text, u"doneToggle"_s, section);
    connect(toggle, &QPushButton::clicked, this, [this] {
        // The choice is kept in the tab rather than in the section, since the refresh it requests
        // replaces the section and this button with it.
        _showDone = !_showDone;
        requestRefresh();
    });
    column->addWidget(toggle, 0, Qt::AlignLeft);
    if (!_showDone)
        return section;
    QFrame *closed = agenda::card(section, u"doneReminders"_s);
    QList<records::TodoRow> rows;
    // The tasks come latest first, so the limit leaves out the oldest. The explicit type is needed
    // because the limit is an int and the size a qsizetype.
    for (qsizetype i = 0; i < std::min<qsizetype>(agenda::doneShown, done.size()); ++i) {
        const EntityPtr &task = done.at(i);
        const QString date = task->text("date");
        QStringList parts { format::shortDate(date), placeOf(controller(), *task) };
        // A task may lack a date or a place; dropping the empty parts keeps the separator from
        // standing at an end or alone.
        parts.removeAll(QString());
        rows.append(records::TodoRow::recordRow(task,
            { .title = titleText(*task),
                .subtitle = parts.join(u" · "_s),
                .domain = domainOf(u"task"),
                .icon = u"check_circle"_s }));
    }
    records::TodoList *list = agenda::itemList(context(), u"Rappels terminés"_s, opener, closed);
    list->setObjectName(u"doneRows"_s);
    list->setRows(std::move(rows));
    closed->layout()->addWidget(list);
    column->addWidget(closed);
    return section;
}

} // namespace toravel
