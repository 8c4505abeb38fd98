/*
 * Shows the day's greeting, a search field, the list of things due and a side column of expenses
 * and spaces. The constructor builds the lasting frame; refresh fills it, either by building new
 * content or, when the page keeps the same shape, by updating the rows and the side column in
 * place. Timers and events mostly just ask for a refresh: a new day, a return to the foreground, a
 * change of colours. The rows due come in two passes, those of the first screen and then the whole
 * list.
 */
#include "ui/today/today_tab.h"

#include "core/data_values.h"
#include "core/format.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/app_lifecycle.h"
#include "ui/components/choices.h"
#include "ui/components/emergency_banner.h"
#include "ui/components/fab.h"
#include "ui/components/icons.h"
#include "ui/components/input_policy.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/painted.h"
#include "ui/components/painted_button.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/house/setup/open_setup.h"
#include "ui/records/record_sheet.h"
#include "ui/records/todo_list.h"
#include "ui/spaces/expenses_card.h"
#include "ui/spaces/space.h"
#include "ui/spaces/space_card.h"
#include "ui/today/onboarding.h"
#include "ui/today/quick_add.h"
#include "ui/today/search_launcher.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;
using today_tab::DueItem;
using today_tab::Moment;

namespace {

// The longest the tab waits before looking at the clock again: a computer asleep at midnight
// shows the new day within this long of waking up.
constexpr int dayCheckInterval = 60'000;

// The bar holds the greeting and the date, two lines: higher than the other bars.
constexpr int greetingBarHeight = 72;

// A box of fixed height rather than a layout spacing, so that the gaps within one column can
// differ.
QWidget *gapOf(int height, QWidget *parent)
{
    auto *gap = new PlainBox(parent);
    gap->setFixedHeight(height);
    return gap;
}

} // namespace

// Nothing here reads the records: the greeting and the date stay empty, and the body has no
// content, until the first refresh.
TodayTab::TodayTab(PageContext context, QWidget *parent)
    : Page(std::move(context), parent)
{
    setObjectName(u"todayTab"_s);
    auto *outer = makeColumn(this);
    auto *bar = new AppBar(u"Accueil"_s, this);
    bar->setFixedHeight(greetingBarHeight);
    auto *titles = new PlainBox(bar);
    auto *titleColumn = makeColumn(titles, 0);
    titleColumn->setContentsMargins(gap::small, 0, 0, 0);
    titleColumn->addStretch(1);
    _greeting = ElidedLabel::styled({}, TextStyle::appBarTitle, 1, titles);
    _greeting->setObjectName(u"greeting"_s);
    titleColumn->addWidget(_greeting);
    _date = ElidedLabel::styled({}, TextStyle::bodySmall, 1, titles);
    _date->setObjectName(u"todayDate"_s);
    _date->setFont(interfaceFont(13, QFont::Medium));
    titleColumn->addWidget(_date);
    titleColumn->addStretch(1);
    bar->setTitleWidget(titles);
    for (QWidget *action : navigation().rootActions())
        bar->addAction(action);
    outer->addWidget(bar);

    _body = new PageBody(1180, this);
    // The viewport, which has its new width when it tells of its resize.
    _body->viewport()->installEventFilter(this);
    outer->addWidget(_body, 1);

    auto *fab = new ExtendedFab(u"add"_s, u"Ajouter"_s, this);
    connect(fab, &QAbstractButton::clicked, this, [this] {
        // The coroutine gets a guarded pointer and its own copy of the context, and checks the
        // pointer before it opens the panel over the tab.
        QPointer<QWidget> from = this;
        PageContext page = this->context();
        run([from, page]() -> QCoro::Task<> {
            if (!from)
                co_return;
            auto adding = today_tab::quickAdd(from, page);
            co_await adding;
        });
    });

    // It fires once per start; checkDay starts it again through watchDay, which works out a fresh
    // wait each time.
    _dayTimer.setSingleShot(true);
    connect(&_dayTimer, &QTimer::timeout, this, &TodayTab::checkDay);
    // A timer rather than a posted call: the turn after the page is painted.
    _restTimer.setSingleShot(true);
    // With no delay, it fires once the event loop has dealt with what is already waiting.
    _restTimer.setInterval(0);
    connect(&_restTimer, &QTimer::timeout, this, [this] {
        if (_dueRows)
            showRowsDue();
    });
    // The context may come without a lifecycle. Coming back to the foreground refreshes even on
    // the same day.
    if (AppLifecycle *lifecycle = this->context().lifecycle) {
        connect(lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
            if (state == AppLifecycle::State::resumed)
                requestRefresh();
        });
    }
}

QString TodayTab::greeting() const
{
    return _greeting->text();
}

QString TodayTab::dateLine() const
{
    return _date->text();
}

void TodayTab::showEvent(QShowEvent *event)
{
    // Showing the tab compares the days at once instead of waiting for the timer.
    checkDay();
    Page::showEvent(event);
}

void TodayTab::checkDay()
{
    // Asking for a refresh is not enough to keep the watch going, so the timer is started again
    // whether the day has changed or not.
    if (today().date() != _shownDay)
        requestRefresh();
    watchDay();
}

void TodayTab::watchDay()
{
    // Timers stand still while the computer sleeps, so the wait is never long, whatever the
    // time left until midnight.
    const QDateTime now = this->now();
    // At 23:59:30 this is 30 000 ms and the timer waits 30 050, the extra 50 landing just past
    // midnight, when the date has changed. At noon the wait is cut to 60 000, and the clock is
    // read again each minute.
    const qint64 untilMidnight = now.msecsTo(format::today(now).addDays(1));
    _dayTimer.start(int(std::clamp<qint64>(untilMidnight + 50, 50, dayCheckInterval)));
}

void TodayTab::changeEvent(QEvent *event)
{
    Page::changeEvent(event);
    // The colours of the rows are taken as they are built.
    if (event->type() == QEvent::PaletteChange) {
        // The shape worked out in refresh contains slashes, so it cannot equal an empty one: the
        // next refresh has to build the content again.
        _shape.clear();
        requestRefresh();
    }
}

bool TodayTab::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed: the base class still decides whether the event goes on to the
    // viewport.
    if (watched == _body->viewport() && event->type() == QEvent::Resize)
        layOutColumns();
    return Page::eventFilter(watched, event);
}

// Everything below works from _shownDay, the list, the date line and the figures alike, so it is
// set first. The list must also be ready before the shape, which depends on whether it is empty
// and on how many to-dos fall to others.
void TodayTab::refresh()
{
    _shownDay = today().date();
    watchDay();
    // Only the first word of the name is greeted. Splitting an empty name still gives one empty
    // part, so taking the first is valid and the greeting falls back to the bare word.
    const QString name = controller().name().trimmed().split(u' ').constFirst();
    _greeting->setText(name.isEmpty() ? u"Bonjour"_s : u"Bonjour "_s + name);
    _date->setText(format::capitalize(format::locale().toString(_shownDay, u"dddd d MMMM"_s)));
    // The same records give the same list on one day: a tab built again (the Accueil opened
    // anew) takes the one worked out before.
    const bool mine = controller().mine();
    // The key carries the day and the "mine" choice because the list depends on both; without
    // either, a list worked out for another day or choice could be taken for this one.
    _due = *derivedOf<today_tab::DueList>(
        controller(), u"today/due/%1/%2"_s.arg(isoDate(_shownDay)).arg(mine), [this] {
            return std::make_shared<const today_tab::DueList>(today_tab::dueList(
                controller(), _shownDay, controller().keptTodos(_shownDay.startOfDay())));
        });

    // What the page is made of besides the rows due and the side column: while it stays the
    // same, a change of the records redraws only the rows it touches and the side column.
    const QString shape
        = u"%1/%2/%3/%4/%5"_s.arg(controller().list(u"home"_s).isEmpty())
              .arg(EmergencyBanner::prominent(controller()))
              .arg(_due.others > 0 || mine)
              .arg(mine)
              .arg(_due.empty() ? today_tab::emptyText(mine, _due.others) : QString());
    // The empty card's text is part of the shape. When others' to-dos go from two to three, an
    // empty card is built again to say so, while a card with rows keeps its content.
    if (_content && _dueRows && _side && shape == _shape) {
        showRowsDue();
        showSide();
        return;
    }
    // Recorded before the build, so that the next refresh compares with what is now being shown.
    _shape = shape;

    // A row done or postponed from the keyboard goes with the old content: the focus stays
    // where it was in the list.
    input::FocusKeeper focus(_body);
    auto *content = new PlainBox(_body->contentParent());
    content->setObjectName(u"todayContent"_s);
    auto *column = makeColumn(content);
    column->addWidget(buildTop(content));
    auto *split = new PlainBox(content);
    // The direction is provisional: layOutColumns sets it, with the stretches, once both sides are
    // in.
    _columns = new QBoxLayout(QBoxLayout::TopToBottom, split);
    _columns->setContentsMargins(0, 0, 0, 0);
    _columns->setSpacing(gap::large);
    // Each side keeps its own height when the other is taller; built in its holder.
    for (int side = 0; side < 2; ++side) {
        auto *holder = new PlainBox(split);
        auto *holderColumn = makeColumn(holder);
        if (side == 0) {
            holderColumn->addWidget(buildTodoCard(holder));
        } else {
            _side = buildSide(holder);
            holderColumn->addWidget(_side);
        }
        // The stretch takes up the spare height under the shorter side.
        holderColumn->addStretch(1);
        _columns->addWidget(holder);
    }
    column->addWidget(split);
    // Forced, because _twoColumns still describes the previous layout: if the width calls for the
    // same arrangement, the new one would otherwise be left stacked and without stretches.
    layOutColumns(true);
    // A refresh always comes on a turn of its own, never from within the content's signals.
    _body->replace(_content, content);
    // The new content must be in place before the focus can return to it.
    focus.restore();
}

void TodayTab::layOutColumns(bool force)
{
    // The viewport can be resized before the first refresh has made any columns.
    if (!_columns)
        return;
    const int available = _body->viewport()->width();
    // The width compared is that of the content, once the body's margins on both sides are taken
    // off, not that of the window.
    const int width = available - 2 * PageBody::sideMargin(available, _body->maxWidth());
    const bool two = width >= twoColumnWidth;
    // Resizes come in a stream while a window is dragged; the layout is touched only when the
    // width crosses the threshold.
    if (two == _twoColumns && !force)
        return;
    _twoColumns = two;
    _columns->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side, the to-dos get three fifths of the shared width and the side column two
    // fifths. Stacked, neither stretches.
    _columns->setStretch(0, two ? 3 : 0);
    _columns->setStretch(1, two ? 2 : 0);
}

QWidget *TodayTab::buildTop(QWidget *parent)
{
    // One of three arrangements: without a home, the search field above the welcome card; with a
    // prominent emergency banner, the banner above the search field; otherwise the two share a
    // line. The first and second conditions are part of the shape in refresh, so a change in
    // either builds this again.
    auto *top = new PlainBox(parent);
    top->setObjectName(u"todayTop"_s);
    auto *column = makeColumn(top);
    auto *launcher = new SearchLauncher(top);
    connect(launcher, &QAbstractButton::clicked, this,
        [this] { navigation().push(this, Route::search()); });
    const bool homes = !controller().list(u"home"_s).isEmpty();
    const auto openSheet = [this] { navigation().push(this, Route::emergency()); };
    if (!homes) {
        column->addWidget(launcher);
        column->addWidget(gapOf(gap::large, top));
        auto *welcome = new Onboarding(
            [this] {
                // The set-up wizard describes the first home; the home shows once it exists.
                QPointer<TodayTab> from = this;
                // The wizard opens from a coroutine, which holds the tab by a guarded pointer and
                // gives up if the tab is gone before it starts.
                run([from, page = context()]() -> QCoro::Task<> {
                    if (!from)
                        co_return;
                    auto opening = page.navigation->openSetup(from, SetupOpening {});
                    co_await opening;
                });
            },
            [this] { openForm(this, context(), { .kind = u"vehicle"_s }); }, top);
        column->addWidget(welcome);
    } else if (EmergencyBanner::prominent(controller())) {
        column->addWidget(new EmergencyBanner(true, false, openSheet, top));
        column->addWidget(gapOf(gap::medium, top));
        column->addWidget(launcher);
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(gap::small);
        row->addWidget(launcher, 1);
        auto *banner = new EmergencyBanner(false, true, openSheet, top);
        // Takes the search field's own height, 48, so that the two line up.
        banner->setFixedHeight(launcher->sizeHint().height());
        row->addWidget(banner);
        column->addLayout(row);
    }
    column->addWidget(gapOf(gap::large, top));
    return top;
}

QWidget *TodayTab::buildTodoCard(QWidget *parent)
{
    auto *card = new PaintedCard(parent);
    card->setObjectName(u"todoCard"_s);
    auto *column = makeColumn(card, gap::tiny);
    column->setContentsMargins(gap::small, gap::large, gap::small, gap::small);
    auto *title = ElidedLabel::styled(u"À faire"_s, TextStyle::titleLarge, 1, card);
    title->setContentsMargins(gap::small, 0, gap::small, 0);
    column->addWidget(title);

    const bool mine = controller().mine();
    // The chips stay while "Mes tâches" is on, even if no to-do falls to anyone else: without them
    // the user could not go back to the whole household.
    if (_due.others > 0 || mine) {
        auto *chips = new ChoiceChips(
            { u"Mes tâches"_s, u"Tout le foyer"_s }, mine ? 0 : 1, u"Afficher"_s, false, card);
        chips->setObjectName(u"mineChips"_s);
        chips->setContentsMargins(gap::small, gap::tiny, gap::small, gap::tiny);
        connect(chips, &ChoiceChips::chosen, this, [this](std::optional<int> index) {
            if (!index)
                return;
            // The first chip is "Mes tâches", matching the index selected when the chips are made.
            const bool only = *index == 0;
            attempt([only](OrvoController &controller) { return controller.showMineOnly(only); });
        });
        column->addWidget(chips);
    }

    if (_due.empty()) {
        const QString text = today_tab::emptyText(mine, _due.others);
        EmptyHint *hint = nullptr;
        // When the card is empty because the rest falls to other members, the hint is text alone;
        // otherwise it also offers to add a reminder dated on the day shown.
        if (mine && _due.others > 0) {
            hint = new EmptyHint(text, {}, {}, card);
        } else {
            hint = new EmptyHint(
                text, u"Ajouter un rappel"_s,
                [this] {
                    openForm(this, context(), today_tab::quickRequest(u"task"_s, _shownDay));
                },
                card);
        }
        hint->setObjectName(u"todoEmpty"_s);
        hint->setContentsMargins(gap::small, 0, gap::small, 0);
        column->addWidget(hint);
    }

    // A household can have hundreds of things due: one list draws those on screen.
    _dueRows = new records::TodoList(context(), u"À faire"_s, card);
    _dueRows->setOpener([this](EntityPtr event) { records::openSheet(part(), event); });
    column->addWidget(_dueRows);
    // The list is made even when nothing is due, and this call hides it. Later refreshes then find
    // it and can fill it without building the card again.
    showRowsDue(true);

    auto *agenda
        = new PaintedButton(PaintedButton::Look::text, u"Tous les rappels et l’agenda"_s, {}, card);
    agenda->setObjectName(u"openAgenda"_s);
    connect(agenda, &QAbstractButton::clicked, this, [this] { navigation().openAgenda(); });
    column->addWidget(agenda, 0, Qt::AlignLeft);
    return card;
}

// On a fresh build, only the rows likely to be seen are made and the timer is left to bring the
// rest. Every other call makes the whole list, which also cancels a pass still waiting.
void TodayTab::showRowsDue(bool firstScreen)
{
    bool whole = true;
    QList<records::TodoRow> rows = rowsDue(firstScreen ? firstScreenDepth() : std::nullopt, &whole);
    // Hidden, an empty list leaves no gap in the card.
    _dueRows->setVisible(!rows.isEmpty());
    _dueRows->setRows(std::move(rows));
    // The rows below come after the first screen is painted; they follow the rows kept,
    // which neither move nor change, so the scroll position holds.
    if (whole)
        _restTimer.stop();
    else
        _restTimer.start();
}

std::optional<int> TodayTab::firstScreenDepth() const
{
    const int height = window()->height();
    // A window without a height gives no limit, so all the rows are made at once.
    if (height <= 0)
        return std::nullopt;
    // A page built again keeps its scroll position: what is shown lies under it.
    return _body->verticalScrollBar()->value() + std::max(height, _body->viewport()->height());
}

// Builds the rows group by group and stops once they surely pass the depth. The caller learns
// through `whole` whether any were left out; without a depth, none are.
QList<records::TodoRow> TodayTab::rowsDue(std::optional<int> depth, bool *whole) const
{
    QList<records::TodoRow> rows;
    const QDateTime today = this->today();
    // The least the rows reach: every row past it starts below `depth`.
    int reached = 0;
    const auto add = [&](records::TodoRow row) {
        if (!rows.isEmpty())
            reached += records::TodoList::rowSpacing();
        // Counting the least height of each row errs towards too many rows rather than a gap at
        // the bottom. With a depth of 100, rows of at least 40 and a spacing of 8, the sum goes
        // 40, 88, 136: the third row is still added and the fourth is not.
        reached += records::TodoList::leastHeightOf(row);
        rows.append(std::move(row));
    };
    const auto full = [&] { return depth && reached > *depth; };
    for (const Moment moment : today_tab::moments) {
        const QList<DueItem> &items = _due.group(moment);
        if (items.isEmpty())
            continue;
        // Tested before the heading too, so that a group starting below the depth does not leave a
        // heading without rows.
        if (full()) {
            if (whole)
                *whole = false;
            return rows;
        }
        // The number in the heading is that of the whole group, even when the first pass stops
        // partway through it, so the heading stays the same when the rest arrives.
        add(records::TodoRow::headingRow(QString::number(int(moment)),
            u"%1 (%2)"_s.arg(today_tab::momentLabel(moment)).arg(items.size()), gap::medium,
            moment == Moment::late));
        for (const DueItem &item : items) {
            if (full()) {
                if (whole)
                    *whole = false;
                return rows;
            }
            // An item without a to-do is an event from the agenda, whose line is composed by
            // eventLook.
            add(item.todo ? records::TodoRow::todoRow(context(), *item.todo, today)
                          : records::TodoRow::recordRow(item.event, eventLook(item.event, today)));
        }
    }
    if (whole)
        *whole = true;
    return rows;
}

records::TodoLook TodayTab::eventLook(const EntityPtr &event, const QDateTime &day) const
{
    const std::optional<QDateTime> date = isoMoment(event->text("date"));
    const QString time = event->text("time");
    const QString end = event->text("endTime");
    QStringList parts;
    // The day is left out for today's events, where the heading already gives it; tomorrow's need
    // it, since they stand under the week.
    if (date && date->date() != day.date())
        parts.append(format::relativeDay(date->date(), day.date()));
    if (!time.isEmpty())
        parts.append(format::timeRange(time, end));
    parts.append(event->text("location"));
    return {
        .title = titleText(*event), .subtitle = format::joined(parts), .domain = domainOf(u"event")
    };
}

QWidget *TodayTab::buildSide(QWidget *parent)
{
    auto *side = new PlainBox(parent);
    side->setObjectName(u"todaySide"_s);
    auto *column = makeColumn(side);
    _expenses = new ExpensesCard(context(), std::nullopt, side);
    // The card is filled here because later updates reach it through showSide, which does not run
    // on a fresh build.
    _expenses->refresh();
    column->addWidget(_expenses);
    column->addWidget(gapOf(gap::wide, side));
    auto *title = ElidedLabel::styled(u"Vos espaces"_s, TextStyle::titleMedium, 1, side);
    title->setContentsMargins(gap::tiny, 0, 0, gap::small);
    column->addWidget(title);
    // The two lists run parallel to Space::all(), one entry per space in the same order; showSide
    // finds a card and its last figures by that index. They are emptied first because the old
    // entries belong to the content being replaced.
    _spaceCards.clear();
    _spaceFigures.clear();
    for (const Space &space : Space::all()) {
        _spaceFigures.append(space.figuresOn(controller(), _shownDay));
        _spaceCards.append(buildSpaceCard(space, _spaceFigures.constLast(), side));
        column->addWidget(_spaceCards.constLast());
        column->addWidget(gapOf(gap::small, side));
    }
    return side;
}

SpaceCard *TodayTab::buildSpaceCard(const Space &space, QList<Figure> figures, QWidget *parent)
{
    // The tap holds the navigation by pointer and a copy of the space's name, not the tab, so the
    // navigation must outlive the card.
    return new SpaceCard(
        space, std::move(figures),
        [navigation = &navigation(), name = space.name] { navigation->openSpace(name); }, parent);
}

// Updates the side column in place. Figures are worked out again for each space, but a card is
// replaced only when its own have changed, so the others keep their widgets.
void TodayTab::showSide()
{
    _expenses->refresh();
    const QList<Space> &spaces = Space::all();
    for (qsizetype i = 0; i < spaces.size(); ++i) {
        QList<Figure> figures = spaces.at(i).figuresOn(controller(), _shownDay);
        if (figures == _spaceFigures.at(i) && _spaceCards.at(i))
            continue;
        // Stored before the figures are moved into the new card, so the next comparison has them.
        _spaceFigures[i] = figures;
        SpaceCard *card = buildSpaceCard(spaces.at(i), std::move(figures), _side);
        // replaceWidget puts the new card in the old one's place and hands back the old layout
        // item, which the caller must delete. The old card itself remains a child of the column
        // and is deleted separately.
        delete _side->layout()->replaceWidget(_spaceCards.at(i), card);
        delete _spaceCards.at(i);
        _spaceCards[i] = card;
        // A widget created under a parent already on screen starts hidden.
        card->show();
    }
}

} // namespace toravel
