#pragma once

#include "core/entity.h"
#include "ui/agenda/agenda_days.h"
#include "ui/components/page.h"

#include <QDate>
#include <QHash>
#include <QPointer>

#include <optional>

QT_BEGIN_NAMESPACE
class QAbstractScrollArea;
class QBoxLayout;
class QPushButton;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class AgendaHeader;
class MonthGrid;
class TimeGrid;

namespace agenda {
class ComingDays;
class DayList;
} // namespace agenda

// The Agenda tab: the household's events, dated tasks and expiring documents by day, week or
// month, or as the list of the coming days; the reminders, open and done; the state of the
// Google calendar. Left and right arrows or Page Up and Page Down move by the view's period,
// Home comes back to today. Nothing it shows is stored: a new tab starts on today.
class AgendaTab : public Page {
    Q_OBJECT
public:
    explicit AgendaTab(PageContext context, QWidget *parent = nullptr);

    QDate focusDay() const { return _focus; }
    void setFocusDay(QDate day);
    // The view in force: the one chosen, else the window's default.
    CalendarView view() const;
    std::optional<CalendarView> chosenView() const { return _view; }
    void chooseView(CalendarView view);
    bool reminders() const { return _reminders; }
    void setReminders(bool reminders);
    bool showDone() const { return _showDone; }
    // The previous (-1) or next (+1) period of the view.
    void step(int direction);
    void goToday();

    // The items of a day, as every view shows them: from the days sorted at the last refresh
    // when it is one of them.
    QList<EntityPtr> itemsOn(QDate day) const;
    // Opens the entry form of a new event at that hour; a reader creates nothing.
    void createAt(QDate day, int hour);
    // The header's title and whether it stays above a scrolling grid, as last built.
    QString title() const;
    bool pinned() const { return _pinned; }
    // The grid of the view shown; null for another view.
    TimeGrid *timeGrid() const;
    MonthGrid *monthGrid() const;
    QWidget *fab() const { return _fab; }

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A frame of its own for another mode, view or layout, with the parts that stay while it
    // is shown; the parts are then brought in line in place.
    void buildFrame();
    QWidget *buildTop(QWidget *parent);
    void showGoogleBar();
    QWidget *buildGoogleBar(QWidget *parent);
    AgendaHeader *buildHeader(QWidget *parent);
    QWidget *buildView(QWidget *parent);
    void showView(bool reveal);
    void showTimeGrid(bool reveal);
    void showDays();
    QWidget *buildReminders(QWidget *parent);
    void showReminders();
    // Adds `part` where the layout of its parent has it, shown at once.
    static void place(QBoxLayout *column, int index, QWidget *part);
    void open(const EntityPtr &item);
    void add();
    void pickFocus();
    // Sorts the records into the days the view shows, once per refresh.
    void sortDays();
    // What decides the layout besides the state: the default view, the pinned header, the
    // labelled month cells.
    QString layoutKey() const;
    int windowWidth() const;

    QDate _focus;
    struct Days {
        QDate from;
        QDate to;
        QHash<QDate, QList<EntityPtr>> items;
    };
    std::optional<Days> _days;
    agenda::DayBook _book;
    bool _reminders = false;
    bool _showDone = false;
    std::optional<CalendarView> _view;

    QVBoxLayout *_outer;
    QWidget *_frame = nullptr;
    QPointer<QAbstractScrollArea> _scrolled;
    // The parts of the frame, kept while it is shown.
    QPointer<QBoxLayout> _topColumn;
    QPointer<QWidget> _googleBar;
    QPointer<QWidget> _googleGap;
    QString _googleKey; // what the bar shown says and offers
    QPointer<AgendaHeader> _header;
    QPointer<QWidget> _viewPart; // what shows the view below the header
    QPointer<agenda::DayList> _dayList;
    QPointer<agenda::ComingDays> _coming;
    QPointer<QWidget> _monthCard;
    QString _gridKey; // the days, items and minute of the time grid shown
    QPointer<QWidget> _reminderList;
    QString _frameKey; // the mode, view and layout shown
    QString _daysKey; // the days of the time grid shown
    QString _layoutKey;
    QString _title;
    bool _pinned = false;
    QPointer<TimeGrid> _timeGrid;
    QPointer<MonthGrid> _monthGrid;
    QWidget *_fab = nullptr;
};

} // namespace toravel
