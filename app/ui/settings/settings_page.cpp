#include "ui/settings/settings_page.h"

#include "core/data_values.h"
#include "data/orvo_controller.h"
#include "ui/components/controls.h"
#include "ui/components/page_body.h"
#include "ui/shell/app_bar.h"
#include "ui/shell/workspace.h"
#include "ui/components/tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace toravel {

using namespace Qt::StringLiterals;

SettingsPage::SettingsPage(Workspace &workspace, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"settingsPage"_s);
    const OrvoController &controller = workspace.controller();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBar(u"Réglages"_s, this));
    auto *body = new PageBody(760, this);
    column->addWidget(body, 1);

    auto *card = new QWidget(body);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(16);
    row->addWidget(new Avatar(controller.name(), 40, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = plainLabel(controller.name(), TextStyle::titleMedium, card);
    name->setObjectName(u"settingsName"_s);
    texts->addWidget(name);
    const QString subtitle = controller.demo() ? u"Démonstration : rien n’est conservé"_s
                                               : dataText(controller.user(), "email");
    texts->addWidget(plainLabel(subtitle, TextStyle::bodySmall, card));
    row->addLayout(texts, 1);
    body->addWidget(card);

    auto *lock = makeButton(controller.demo() ? u"Quitter la démonstration"_s : u"Verrouiller"_s,
        ButtonStyle::outlined, u"lockButton"_s, body);
    connect(lock, &QPushButton::clicked, this, [this] { Workspace::of(this).lock(LockReason::manual); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lock);
    buttons->addStretch(1);
    body->column()->addLayout(buttons);
}

} // namespace toravel
