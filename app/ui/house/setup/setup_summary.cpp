/*
 * Builds the wizard's closing page in a single pass over the steps and hands it back without a
 * parent, for the caller to place. Nothing is kept here: the counts are those the page gives at
 * the time of the call, so a later change shows only once the step is built again. The way back
 * goes through the page too, as a row's button just passes its position to goTo().
 */
#include "ui/house/setup/setup_summary.h"

#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/house/setup/setup_controls.h"
#include "ui/house/setup/setup_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel::setup {

using namespace Qt::StringLiterals;

QWidget *summaryStep(SetupPage &page)
{
    auto *box = new QWidget;
    QVBoxLayout *column = makeColumn(box, 14);
    const QString name = page.home().name() ? page.home().name()->trimmed() : QString();
    QLabel *title = plainLabel(name + u" est prête."_s, TextStyle::headlineSmall);
    title->setObjectName(u"summaryTitle"_s);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(intro(u"Les étapes passées restent proposées sur la page de la maison. "
                            u"Vous pouvez aussi les reprendre ici."_s));

    auto *card = new QFrame;
    card->setObjectName(u"summaryCard"_s);
    card->setProperty("card", true);
    QVBoxLayout *rows = makeColumn(card, 4);
    rows->setContentsMargins(16, 10, 12, 10);
    // Position 0, the home, is left out. The loop counts in wizard positions because goTo() takes
    // the same number.
    for (int position = 1; position < summaryPosition; ++position) {
        const QString key = steps[position].toString();
        // This count decides the whole row: 0 gives the open circle, "Passée" and the button, 1
        // gives "1 élément" with the check, 3 gives "3 éléments".
        const int n = page.filled(key);
        auto *row = new QWidget;
        row->setObjectName(u"summaryRow"_s);
        row->setProperty("step", key);
        QHBoxLayout *line = makeRow(row, 12);
        line->setContentsMargins(0, 6, 0, 6);
        line->addWidget(n >= 1 ? new Glyph(u"check_circle"_s, &Palette::primary)
                               : new Glyph(u"radio_button_unchecked"_s, &Palette::muted));
        auto *texts = new QWidget;
        QVBoxLayout *textColumn = makeColumn(texts, 2);
        textColumn->addWidget(plainLabel(stepTitle(key), TextStyle::titleMedium));
        QLabel *count = plainLabel(
            n == 0 ? u"Passée"_s : u"%1 élément%2"_s.arg(n).arg(n >= 2 ? u"s"_s : QString()),
            TextStyle::bodySmall);
        count->setObjectName(u"summaryCount"_s);
        textColumn->addWidget(count);
        line->addWidget(texts, 1);
        if (n == 0) {
            QPushButton *complete
                = makeButton(u"Compléter"_s, ButtonStyle::text, u"completeStep"_s);
            // The position is captured by value, since the loop has moved on by the time of a
            // click; the page is captured by reference and must outlive the button.
            QObject::connect(complete, &QPushButton::clicked, complete,
                [&page, position] { page.goTo(position); });
            line->addWidget(complete);
        }
        rows->addWidget(row);
    }
    column->addWidget(card);
    return box;
}

} // namespace toravel::setup
