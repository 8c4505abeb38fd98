#pragma once

#include "core/entity.h"
#include "ui/components/record_page.h"

#include <QDateTime>
#include <QString>

QT_BEGIN_NAMESPACE
class QAbstractButton;
QT_END_NAMESPACE

namespace toravel {

class ChoiceChips;
class ExtendedFab;
class PageBody;
class Slices;

// The "Compteurs" card of the house page: each meter with its last reading, the reading task
// while it is open, and the buttons that read, remind and add. `from` is the page it sits on.
QWidget *metersSection(const PagePart &from, const Entity &home, const QDateTime &now);

// The consumption of the meter by month over the last twelve months, or by calendar year.
QWidget *usageChart(const Entity &meter, bool years, int height, const QDateTime &now);

// "Par mois" / "Par année".
ChoiceChips *periodChoice(bool years, std::function<void(bool)> onChange);

// Every meter of a home, each with its chart.
class MetersPage : public Page {
    Q_OBJECT
public:
    MetersPage(PageContext context, QString homeId, QWidget *parent = nullptr);
    bool years() const { return _years; }
    void setYears(bool years);

protected:
    void refresh() override;

private:
    QString _homeId;
    bool _years = false;
    PageBody *_body;
    QPointer<QWidget> _content;
};

// One meter: its facts, its chart and its readings, newest first.
class MeterPage : public RecordPage {
    Q_OBJECT
public:
    // The readings built at first, and then as the user scrolls to them.
    static constexpr qsizetype readingsAtOnce = 100;

    MeterPage(PageContext context, QString meterId, QWidget *parent = nullptr);
    bool years() const { return _years; }
    void setYears(bool years);
    ExtendedFab *fab() const { return _fab; }

protected:
    void refreshRecord(const Entity &meter) override;
    void refreshGone() override;
    void changeEvent(QEvent *event) override;

private:
    void removeReading(const QString &readingId, const QString &asked);

    bool _years = false;
    PageBody *_body;
    QPointer<QWidget> _content;
    // A meter from another device may hold thousands of readings.
    Slices *_readings;
    QAbstractButton *_edit;
    QAbstractButton *_remove;
    ExtendedFab *_fab;
};

} // namespace toravel
