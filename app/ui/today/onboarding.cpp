/*
 * Builds the whole welcome card in its constructor: a title, a wrapped paragraph and a row of two
 * buttons. The card knows nothing of the set-up or of vehicles: each button calls the function
 * handed in for it, and the caller decides what opens.
 */
#include "ui/today/onboarding.h"

#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"
#include "ui/forms/form_inputs.h"

#include <QLabel>
#include <QPushButton>

namespace toravel {

using namespace Qt::StringLiterals;

Onboarding::Onboarding(
    std::function<void()> onSetUp, std::function<void()> onVehicle, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"onboarding"_s);
    setProperty("card", true);
    setProperty("highlighted", true);
    auto *column = makeColumn(this, gap::medium);
    column->setContentsMargins(gap::wide - 4, gap::large, gap::wide - 4, gap::large + 4);
    auto *title = plainLabel(u"Bienvenue"_s, TextStyle::titleLarge, this);
    title->setObjectName(u"onboardingTitle"_s);
    column->addWidget(title);
    auto *text = plainLabel(
        frenchSpacing(
            u"Commencez par votre maison : un assistant vous guide étape par étape "
            u"(tableau électrique, plomberie, équipements, jardin, entretiens, "
            u"véhicules, animaux). Chaque étape peut être passée et reprise plus tard."_s),
        TextStyle::bodyMedium, this);
    // Without wrapping, the label would keep the paragraph on one line and ask for its full width.
    text->setWordWrap(true);
    column->addWidget(text);

    auto *buttons = new QWidget(this);
    auto *flow = new FlowLayout(buttons, gap::small, gap::small);
    flow->setContentsMargins(0, gap::tiny, 0, 0);
    QPushButton *setUp
        = makeButton(u"Configurer ma maison"_s, ButtonStyle::filled, u"setUpHome"_s, buttons);
    // The icon is drawn in the colour meant for content on the primary colour, to match the filled
    // button; the outlined button below keeps the default icon colour.
    setUp->setIcon(icon(u"home"_s, currentPalette().color(currentPalette().onPrimary)));
    // The function moves into the connection, which lives as long as the card and the button. It
    // is called without a test, so the caller must pass one that is not empty.
    connect(setUp, &QPushButton::clicked, this, [onSetUp = std::move(onSetUp)] { onSetUp(); });
    flow->addWidget(setUp);
    QPushButton *vehicle
        = makeButton(u"Ajouter un véhicule"_s, ButtonStyle::outlined, u"addVehicle"_s, buttons);
    vehicle->setIcon(icon(u"directions_car"_s));
    connect(
        vehicle, &QPushButton::clicked, this, [onVehicle = std::move(onVehicle)] { onVehicle(); });
    flow->addWidget(vehicle);
    column->addWidget(buttons);
}

} // namespace toravel
