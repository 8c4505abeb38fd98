#pragma once

#include "core/entity.h"
#include "ui/house/panel/panel_summary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel {

class OrvoController;

// The search of the panel page: which modules match the words typed and the filter of the
// modules to check, which are drawn as found, and the card that lists the matches.
namespace panel_search {

// The text folded and split on every run of white space (a no-break space too).
QStringList wordsOf(const QString &text);

// What the page searches for: the words, the filter and the module whose sheet is open.
struct Query {
    QStringList words;
    bool onlyCheck = false;
    std::optional<QString> highlighted;

    bool filtering() const { return !words.isEmpty() || onlyCheck; }
};

// Whether the module passes the filter and holds every word in its search text, its row's
// label or its mark (as substrings: "q6" is in "q60").
bool hit(const OrvoController &controller, const Query &query, const EntityPtr &module,
    const QString &rowLabel);
// Whether the module is drawn as found: the highlighted one, else a hit of typed words.
bool isFound(const OrvoController &controller, const Query &query, const EntityPtr &module,
    const QString &rowLabel);

// The listed modules that are hits, in order.
QList<panel_summary::Listed> matches(const OrvoController &controller, const Query &query,
    const QList<panel_summary::Listed> &listed);

// "Aucun module ne correspond.", "1 module trouvé, …" or "<h> modules trouvés, …".
QString countSentence(qsizetype found);
// A match's chip: its mark, title and row label, the empty ones left out.
QString chipLabel(const panel_summary::Listed &match);
// How many matches get a chip.
inline constexpr qsizetype chipsShown = 12;

// The card under the search field while the page filters: the count, then a chip per match
// (the first twelve) that runs `onChip`.
QWidget *searchCard(
    const QList<panel_summary::Listed> &found, std::function<void(const EntityPtr &)> onChip);

} // namespace panel_search
} // namespace toravel
