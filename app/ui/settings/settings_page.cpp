#include "ui/settings/settings_page.h"

#include "core/data_values.h"
#include "data/orvo_controller.h"
#include "ui/components/app_bar.h"
#include "ui/components/controls.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

SettingsPage::SettingsPage(PageContext context, QWidget *parent)
    : Page(std::move(context), parent)
{
    setObjectName(u"settingsPage"_s);
    auto *column = makeColumn(this);
    column->addWidget(new AppBar(u"Réglages"_s, this));
    auto *body = new PageBody(760, this);
    column->addWidget(body, 1);

    auto *card = new QWidget(body);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, gap::small, 0, gap::small);
    row->setSpacing(gap::large);
    _avatar = new Avatar(controller().name(), 40, card);
    row->addWidget(_avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _name = plainLabel(controller().name(), TextStyle::titleMedium, card);
    _name->setObjectName(u"settingsName"_s);
    texts->addWidget(_name);
    _subtitle = plainLabel({}, TextStyle::bodySmall, card);
    _subtitle->setObjectName(u"settingsAccount"_s);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    body->addWidget(card);

    // Right under the card, before the body's closing stretch.
    auto *actions = new QWidget(body);
    auto *buttons = makeRow(actions, gap::small);
    auto *lock = makeButton(controller().demo() ? u"Quitter la démonstration"_s : u"Verrouiller"_s,
        ButtonStyle::outlined, u"lockButton"_s, actions);
    connect(lock, &QPushButton::clicked, this, [this] {
        if (this->context().lock)
            this->context().lock(LockReason::manual);
    });
    buttons->addWidget(lock);
    buttons->addStretch(1);
    body->addWidget(actions);
}

void SettingsPage::refresh()
{
    _avatar->setName(controller().name());
    _name->setText(controller().name());
    _subtitle->setText(controller().demo() ? u"Démonstration\u00a0: rien n’est conservé"_s
                                           : dataText(controller().user(), "email"));
}

} // namespace toravel
