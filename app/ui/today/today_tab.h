#pragma once

#include "ui/components/page.h"
#include "ui/records/todo_list.h"
#include "ui/spaces/space_figures.h"
#include "ui/today/due_list.h"

#include <QDate>
#include <QPointer>
#include <QTimer>

#include <optional>

QT_BEGIN_NAMESPACE
class QBoxLayout;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class AppBar;
class ChoiceChips;
class ElidedLabel;
class ExpensesCard;
class PageBody;
class SpaceCard;
struct Space;

// The Accueil tab, the first screen of each day: a greeting, the search, the way to the
// emergency sheet (or the welcome card of a household without a home), what is due sorted by
// moment with today's and tomorrow's events, and the spaces. Its "Ajouter" button creates any
// of eight kinds of record. It shows the new day after midnight, also when the computer wakes
// up or the window comes back after it.
class TodayTab : public Page {
    Q_OBJECT
public:
    // From this content width, the to-do card and the side column stand side by side.
    static constexpr int twoColumnWidth = 900;

    explicit TodayTab(PageContext context, QWidget *parent = nullptr);

    // What the to-do card shows, as of the last refresh.
    const today_tab::DueList &due() const { return _due; }
    QDate shownDay() const { return _shownDay; }
    bool twoColumns() const { return _twoColumns; }
    // The list of the to-do card; null while the card shows none.
    records::TodoList *todoRows() const { return _dueRows; }
    QString greeting() const;
    QString dateLine() const;

protected:
    void refresh() override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTop(QWidget *parent);
    QWidget *buildTodoCard(QWidget *parent);
    records::TodoLook eventLook(const EntityPtr &event, const QDateTime &day) const;
    QWidget *buildSide(QWidget *parent);
    SpaceCard *buildSpaceCard(const Space &space, QList<Figure> figures, QWidget *parent);
    // The expenses and the cards of the spaces brought in line in place: a card is built
    // again only when its figures changed.
    void showSide();
    // The rows due from the first, down to where they surely reach `depth` pixels: all of them
    // when none is given. `whole` tells whether none was left out.
    QList<records::TodoRow> rowsDue(std::optional<int> depth, bool *whole = nullptr) const;
    // All the rows; `firstScreen`: those a screen can show now, the rest on the next turn.
    void showRowsDue(bool firstScreen = false);
    // How far down the page a screen can show now: the rows below are left for the next turn.
    std::optional<int> firstScreenDepth() const;
    // Side by side or one above the other, as the content's width allows; `force` applies it
    // to columns just built.
    void layOutColumns(bool force = false);
    void watchDay();
    void checkDay();

    ElidedLabel *_greeting;
    ElidedLabel *_date;
    PageBody *_body;
    QPointer<QWidget> _content;
    QBoxLayout *_columns = nullptr;
    QPointer<records::TodoList> _dueRows;
    QPointer<QWidget> _side;
    QPointer<ExpensesCard> _expenses;
    QList<QPointer<SpaceCard>> _spaceCards; // in the order of Space::all()
    QList<QList<Figure>> _spaceFigures; // what each card shows
    QString _shape; // of the content shown
    today_tab::DueList _due;
    QDate _shownDay;
    bool _twoColumns = false;
    QTimer _dayTimer;
    // Brings the rows left below the first screen; stopped when other rows come first.
    QTimer _restTimer;
};

} // namespace toravel
