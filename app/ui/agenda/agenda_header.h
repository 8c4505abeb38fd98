#pragma once

#include "ui/agenda/agenda_days.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>

QT_BEGIN_NAMESPACE
class QPushButton;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class WeekStrip;

// What the header of the agenda does when used.
struct AgendaHeaderActions {
    std::function<void(int)> step; // the previous (-1) or next (+1) period
    std::function<void()> pickDate;
    std::function<void(CalendarView)> chooseView;
    std::function<void(QDate)> focusOn;
    std::function<void()> goToday;
};

// The card above a view of the agenda: the period's title between its arrows, the chips of
// the views, the week strip of the list view, and the way back to today. It is built once for
// a view and brought in line with the focus in place.
class AgendaHeader : public QWidget {
    Q_OBJECT
public:
    AgendaHeader(CalendarView view, AgendaHeaderActions actions, QWidget *parent);

    // `busy`: whether a day of the strip has items.
    void showFocus(
        const QString &title, QDate focus, QDate today, const std::function<bool(QDate)> &busy);

private:
    AgendaHeaderActions _actions;
    QVBoxLayout *_column;
    QPushButton *_title;
    WeekStrip *_strip = nullptr;
    QPointer<QPushButton> _back;
};

} // namespace toravel
