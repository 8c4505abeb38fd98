/*
 * Decides which modules answer a search and builds the card that lists them. Typed text becomes
 * folded words through wordsOf; hit tests one module against these words and the check filter, and
 * both matches and isFound rely on it, so the list and the drawing share one matching rule. The
 * card receives the finished list, counts it and turns its first entries into chips. The functions
 * keep no search state between calls: it all travels in the Query.
 */
#include "ui/house/panel/panel_search.h"

#include "core/data_values.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/tiles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel::panel_search {

// Text that is blank or only spaces gives an empty list, which hit reads as "no words asked for"
// and not as a word that matches nothing.
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression spaces(
        u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    return fold(text).split(spaces, Qt::SkipEmptyParts);
}

bool hit(const OrvoController &controller, const Query &query, const EntityPtr &module,
    const QString &rowLabel)
{
    if (query.onlyCheck && module->text("status") != u"check")
        return false;
    // With no words, the filter alone decides: each module that got past the status test is a hit.
    if (query.words.isEmpty())
        return true;
    // The pieces are joined with spaces. As wordsOf leaves no white space inside a word, a word
    // cannot match across the end of one piece and the start of the next. Different words may
    // match in different pieces, one in the row label and another in the mark.
    const QString searched = controller.searchable(module) + u' ' + fold(rowLabel) + u' '
        + fold(module->text("number"));
    return std::all_of(query.words.cbegin(), query.words.cend(),
        [&](const QString &word) { return searched.contains(word); });
}

bool isFound(const OrvoController &controller, const Query &query, const EntityPtr &module,
    const QString &rowLabel)
{
    // The highlighted module counts as found even when it fails the words or the check filter. An
    // unset optional never equals an id.
    if (query.highlighted == module->id())
        return true;
    // With the filter on and no words typed, matches still lists the modules to check, but none of
    // them is drawn as found for that reason.
    return !query.words.isEmpty() && hit(controller, query, module, rowLabel);
}

QList<panel_summary::Listed> matches(const OrvoController &controller, const Query &query,
    const QList<panel_summary::Listed> &listed)
{
    QList<panel_summary::Listed> found;
    for (const panel_summary::Listed &each : listed) {
        if (hit(controller, query, each.module, each.rowLabel))
            found.append(each);
    }
    return found;
}

QString countSentence(qsizetype found)
{
    if (found == 0)
        return u"Aucun module ne correspond."_s;
    if (found == 1)
        return u"1 module trouvé, mis en évidence sur le schéma"_s;
    return u"%1 modules trouvés, mis en évidence sur le schéma"_s.arg(found);
}

QString chipLabel(const panel_summary::Listed &match)
{
    QStringList parts { match.module->text("number"), titleText(*match.module), match.rowLabel };
    parts.removeAll(QString());
    return parts.join(u" · ");
}

// The card is made without a parent, so the caller has to place it in a layout or own it;
// everything inside belongs to the card.
QWidget *searchCard(
    const QList<panel_summary::Listed> &found, std::function<void(const EntityPtr &)> onChip)
{
    const Palette &palette = currentPalette();
    auto *card = new QFrame;
    card->setObjectName(u"searchCard"_s);
    card->setProperty("card", u"caution"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(gap::medium, gap::small, gap::medium, gap::small);
    column->setSpacing(gap::small);
    QLabel *count = plainLabel(countSentence(found.size()), TextStyle::labelLarge, card);
    count->setObjectName(u"searchCount"_s);
    count->setWordWrap(true);
    column->addWidget(count);
    if (found.isEmpty())
        return card;

    // The chips stay on one line that scrolls sideways.
    auto *strip = new QScrollArea(card);
    strip->setObjectName(u"searchChips"_s);
    strip->setFrameShape(QFrame::NoFrame);
    // The scroll area must leave the line at its own size, which the fixed-size constraint on its
    // layout sets further down.
    strip->setWidgetResizable(false);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The card's tint shows through the strip.
    strip->setStyleSheet(
        u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *line = new QWidget;
    line->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::small);
    const QIcon bolt = icon(u"bolt", palette.color(palette.caution));
    // The sentence above counts all matches while the chips stop at the limit: 15 matches show "15
    // modules trouvés" and 12 chips.
    for (qsizetype index = 0; index < std::min(found.size(), chipsShown); ++index) {
        const EntityPtr module = found.at(index).module;
        auto *chip = new Chip(chipLabel(found.at(index)), false, line);
        chip->setObjectName(u"searchChip"_s);
        chip->setIcon(bolt);
        chip->setIconSize(QSize(16, 16));
        // The click comes long after this function has returned, so the lambda keeps copies of the
        // callback and the module pointer and no reference into `found`.
        QObject::connect(chip, &Chip::clicked, chip, [onChip, module] {
            if (onChip)
                onChip(module);
        });
        row->addWidget(chip);
    }
    // The line keeps the width of its chips and scrolls rather than squeezing them.
    row->setSizeConstraint(QLayout::SetFixedSize);
    // QScrollArea wants the widget's layout in place before setWidget, which also takes ownership
    // of the line.
    strip->setWidget(line);
    // Room for the scroll bar is reserved from the start, so it does not cover the chips when it
    // appears: a line of 32 and a bar of 14 give 46.
    strip->setFixedHeight(
        line->sizeHint().height() + strip->horizontalScrollBar()->sizeHint().height());
    column->addWidget(strip);
    return card;
}

} // namespace toravel::panel_search
