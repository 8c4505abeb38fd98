/*
 * Works out how far a home's set-up has gone and builds the card that invites the user to go on
 * with it. setupProgress() checks the stored step statuses against the fixed list of followed
 * steps and decides whether the card shows; setupReminder() turns that result into widgets. The
 * chips and the main button open the wizard, and the other button writes a flag in the home's
 * record that the next setupProgress() reads back. The card keeps the home's id rather than its
 * record, so each press works on the id alone.
 */
#include "ui/house/home/setup_reminder.h"

#include "core/data_values.h"
#include "core/home_setup.h"
#include "core/queries.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"
#include "ui/house/setup/open_setup.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace toravel::house {

using namespace Qt::StringLiterals;

// Built once and handed out by reference. The keys must stay those of the step statuses, as
// setupProgress() looks them up and a chip passes its key to the wizard. The length of the list is
// the total that done() and the card's text count from.
const QList<FollowedStep> &followedSteps()
{
    static const QList<FollowedStep> steps {
        { u"panel"_s, u"Tableau électrique"_s },
        { u"plumbing"_s, u"Plomberie"_s },
        { u"equipment"_s, u"Équipements"_s },
        { u"garden"_s, u"Jardin"_s },
        { u"reminders"_s, u"Rappels d’entretien"_s },
        { u"vehicles"_s, u"Véhicules"_s },
        { u"pets"_s, u"Animaux"_s },
    };
    return steps;
}

SetupProgress setupProgress(const RecordSource &source, const Entity &home)
{
    SetupProgress progress;
    const setup::StepStatuses status = setup::setupStatus(source, &home);
    // With "panel" and "plumbing" done, the five other steps remain and done() gives 7 - 5 = 2.
    for (const FollowedStep &step : followedSteps()) {
        if (status.value(step.key) != u"done")
            progress.remaining.append(step);
    }
    progress.fresh = setup::setupOf(&home).isEmpty();
    // The records are searched only for a fresh home; one circuit, plumbing point, appliance or
    // plant is enough to make it not bare.
    const bool bare = progress.fresh
        && std::ranges::all_of(
            std::array { u"circuit"_s, u"plumbing"_s, u"equipment"_s, u"plant"_s },
            [&](const QString &kind) { return inHome(source, kind, home.id()).isEmpty(); });
    // Only a stored JSON true dismisses the card: a missing key falls back to null, which differs
    // from true.
    const bool dismissed = home.data().value("setupDismissed", Json()) == Json(true);
    // A fresh home with one circuit gets no card. Once the wizard has left a status on it, `fresh`
    // is false and the card shows for the steps that remain, whatever records exist.
    progress.shown = !dismissed && !progress.remaining.isEmpty() && (!progress.fresh || bare);
    return progress;
}

namespace {

void startSetup(Page &page, const QString &homeId, std::optional<QString> step)
{
    // The page may be gone by the time the coroutine runs, hence the guarded pointer and the check
    // before the wizard opens.
    const QPointer<Page> from(&page);
    const PageContext context = page.context();
    components::launch(&page, [from, context, homeId, step]() -> QCoro::Task<> {
        if (!from)
            co_return;
        auto opening = context.navigation->openSetup(from, SetupOpening { homeId, step });
        co_await opening;
    });
}

// Hides the card for good, on every device: the home as it stands when the button is pressed,
// so that a change that arrived meanwhile is kept.
void dismiss(Page &page, const QString &homeId)
{
    page.part().attempt([homeId](OrvoController &controller) -> QCoro::Task<> {
        const EntityPtr home = controller.find(homeId);
        // A home deleted since the card was drawn is left alone, so the button cannot bring it
        // back.
        if (!home || home->deleted())
            co_return;
        // Works on a copy of the data and sets one key, so the other values of the home are
        // written back as they were found.
        Json data = home->data();
        data["setupDismissed"] = true;
        auto saving = controller.save(home->copy({ .data = std::move(data) }));
        co_await saving;
    });
}

} // namespace

// The card is created without a parent, so the caller must place it in a layout or delete it.
QWidget *setupReminder(Page &page, const QString &homeId, const SetupProgress &progress)
{
    if (!progress.shown)
        return nullptr;

    auto *card = new QFrame;
    card->setObjectName(u"setupReminder"_s);
    card->setProperty("card", true);
    card->setProperty("highlighted", true);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(gap::large, gap::large, gap::large, gap::large);
    column->setSpacing(gap::small);

    QLabel *title = plainLabel(
        progress.fresh ? u"Tout renseigner en quelques étapes"_s : u"Terminer la configuration"_s,
        TextStyle::titleMedium, card);
    title->setObjectName(u"setupTitle"_s);
    title->setWordWrap(true);
    column->addWidget(title);
    // The arguments fill %1 then %2: with two steps done out of seven the text reads "2 étapes sur
    // 7 renseignées. Il reste :", and the chips below finish the sentence.
    QLabel *text = plainLabel(
        frenchSpacing(progress.fresh
                ? u"Un assistant vous guide : tableau électrique, plomberie, équipements, jardin, "
                  u"entretiens, véhicules et animaux."_s
                : u"%1 étapes sur %2 renseignées. Il reste :"_s.arg(progress.done())
                      .arg(followedSteps().size())),
        TextStyle::bodyMedium, card);
    text->setObjectName(u"setupText"_s);
    text->setProperty("textStyle", u"muted"_s);
    text->setWordWrap(true);
    column->addWidget(text);

    // A fresh home gets no chips, as its text already names the steps.
    if (!progress.fresh) {
        auto *chips = new QWidget(card);
        chips->setObjectName(u"setupSteps"_s);
        auto *flow = new FlowLayout(chips, gap::small, gap::small);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const FollowedStep &step : progress.remaining) {
            auto *chip = new Chip(step.label, false, chips);
            chip->setObjectName(u"setupStep"_s);
            // The page is the context of the connection, so the lambda, which holds a reference to
            // it, is no longer called once the page is destroyed. The key is copied because
            // `progress` does not outlive the call.
            QObject::connect(chip, &QPushButton::clicked, &page,
                [&page, homeId, key = step.key] { startSetup(page, homeId, key); });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }

    auto *actions = new QHBoxLayout;
    actions->setSpacing(gap::small);
    QPushButton *start = makeButton(progress.fresh ? u"Commencer"_s : u"Continuer"_s,
        ButtonStyle::filled, u"setupStart"_s, card);
    // No step is named here, unlike the chips, which each open the wizard at their own.
    QObject::connect(start, &QPushButton::clicked, &page,
        [&page, homeId] { startSetup(page, homeId, std::nullopt); });
    QPushButton *hide = makeButton(u"Masquer"_s, ButtonStyle::text, u"setupDismiss"_s, card);
    QObject::connect(
        hide, &QPushButton::clicked, &page, [&page, homeId] { dismiss(page, homeId); });
    actions->addWidget(start);
    actions->addWidget(hide);
    actions->addStretch();
    column->addLayout(actions);
    return card;
}

} // namespace toravel::house
