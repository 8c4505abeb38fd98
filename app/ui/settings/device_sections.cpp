/*
 * Shows the settings that belong to this device alone: theme, notifications and the delay before
 * locking. Each widget follows the same loop: a user's choice is launched as a task on the setting
 * object, `follow` then puts the controls back on the value in force, and the setting's `changed`
 * signal calls `follow` again. The setting is thus the only source of truth, and the controls
 * never keep a choice it did not take. The setting objects are not owned, so they are held through
 * QPointer and tested before use.
 */
#include "ui/settings/device_sections.h"

#include "data/appearance.h"
#include "data/lock_delay.h"
#include "data/notifications.h"
#include "ui/components/choices.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"

#include <QAbstractButton>
#include <QLabel>

#include <array>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

struct ThemeChoice {
    ThemeMode mode;
    QString icon;
    QString label;
};

// The order matters: chips are built from this array, and the index of a chip is used to find its
// mode again.
const std::array<ThemeChoice, 3> &themeChoices()
{
    static const std::array<ThemeChoice, 3> choices { {
        { ThemeMode::system, u"brightness_auto"_s, u"Automatique"_s },
        { ThemeMode::light, u"light_mode"_s, u"Clair"_s },
        { ThemeMode::dark, u"dark_mode"_s, u"Sombre"_s },
    } };
    return choices;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, TextStyle::bodySmall, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString lockDelayLabel(std::chrono::minutes duration, bool shortForm)
{
    const qint64 minutes = duration.count();
    const qint64 hours = minutes / 60;
    // Hours are used only when they are exact, so nothing is lost to rounding: 60 gives "1 heure",
    // 120 gives "2 heures", but 90 stays "90 minutes". Zero also takes this branch.
    if (hours < 1 || minutes % 60 != 0)
        return QString::number(minutes) + (shortForm ? u" min"_s : u" minutes"_s);
    if (shortForm)
        return QString::number(hours) + u" h"_s;
    return QString::number(hours) + (hours >= 2 ? u" heures"_s : u" heure"_s);
}

AppearanceSection::AppearanceSection(Appearance &appearance, QWidget *parent)
    : Section(u"Apparence"_s, parent)
    , _appearance(&appearance)
{
    setObjectName(u"appearanceSection"_s);
    QStringList labels;
    for (const ThemeChoice &choice : themeChoices())
        labels.append(choice.label);
    // Built with no chip selected; the call to `follow` at the end of the constructor picks the
    // current one.
    _chips = new ChoiceChips(labels, std::nullopt, u"Apparence"_s, false, this);
    for (int index = 0; index < int(themeChoices().size()); ++index) {
        _chips->chip(index)->setIcon(icon(themeChoices().at(size_t(index)).icon));
        _chips->chip(index)->setIconSize(QSize(18, 18));
    }
    addWidget(_chips);
    addWidget(note(u"« Automatique » suit le mode clair ou sombre de l’appareil. Ce choix ne "
                   u"vaut que pour cet appareil."_s,
        this));
    connect(_chips, &ChoiceChips::chosen, this, [this](std::optional<int> index) {
        // No index means that no chip was chosen, which leaves the theme as it is.
        if (!index)
            return;
        const ThemeMode mode = themeChoices().at(size_t(*index)).mode;
        // A copy for the task, which tests it again when it runs rather than reaching the setting
        // through the section.
        QPointer<Appearance> appearance = _appearance;
        components::launch(this, [appearance, mode]() -> QCoro::Task<> {
            if (appearance)
                appearance->choose(mode);
            co_return;
        });
        // A refused change leaves the chips on the setting in force.
        follow();
    });
    connect(&appearance, &Appearance::changed, this, &AppearanceSection::follow);
    follow();
}

void AppearanceSection::follow()
{
    if (!_appearance)
        return;
    // A value that matches no choice leaves the selection untouched.
    for (int index = 0; index < int(themeChoices().size()); ++index) {
        if (themeChoices().at(size_t(index)).mode == _appearance->value())
            _chips->setCurrent(index);
    }
}

NotificationsSection::NotificationsSection(DeviceNotifications &notifications, QWidget *parent)
    : Section(u"Notifications"_s, parent)
    , _notifications(&notifications)
{
    setObjectName(u"notificationsSection"_s);
    _on = new SwitchRow(u"Me prévenir sur cet appareil"_s,
        u"Rappels, événements et échéances, au moment choisi sur chacun."_s, this);
    _on->setObjectName(u"notifyRow"_s);
    addWidget(_on);
    _weekly = new SwitchRow(u"Résumé de la semaine"_s,
        u"Le dimanche à 18\u00a0h\u00a0: vos rendez-vous, vos tâches et ce qui arrive à "
        u"échéance dans la semaine."_s,
        this);
    _weekly->setObjectName(u"weeklyRow"_s);
    addWidget(_weekly);
    _note = note({}, this);
    _note->setObjectName(u"notificationsNote"_s);
    addWidget(_note);
    // `clicked` comes from the user only, whereas `toggled` would also fire for the `setChecked`
    // calls in `follow` and send the setting's own value back to it as a new choice.
    connect(_on->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
        QPointer<DeviceNotifications> notifications = _notifications;
        components::launch(this, [notifications, on]() -> QCoro::Task<> {
            if (!notifications)
                co_return;
            // Unlike the other settings here, this choice is awaited, so its outcome may come
            // later than the click.
            auto choosing = notifications->choose(on);
            co_await choosing;
        });
        // Shows the value in force rather than the one just clicked; if the choice is taken
        // afterwards, `changed` moves the switch.
        follow();
    });
    connect(_weekly->toggle(), &QAbstractButton::clicked, this, [this](bool weekly) {
        QPointer<DeviceNotifications> notifications = _notifications;
        components::launch(this, [notifications, weekly]() -> QCoro::Task<> {
            if (notifications)
                notifications->chooseWeekly(weekly);
            co_return;
        });
        follow();
    });
    connect(&notifications, &DeviceNotifications::changed, this, &NotificationsSection::follow);
    // Must come after the two switches and the note are created, as `follow` writes to all three.
    follow();
}

void NotificationsSection::follow()
{
    if (!_notifications)
        return;
    const bool on = _notifications->on();
    _on->toggle()->setChecked(on);
    // Off while notifications are off; the stored weekly choice stays as it was.
    _weekly->toggle()->setChecked(on && _notifications->weekly());
    // With notifications off the row cannot be clicked, so the unchecked state shown there is not
    // stored over the weekly choice.
    _weekly->setEnabled(on);
    // The device's refusal is mentioned only while notifications are wanted; when they are off,
    // the general explanation is shown even if the device blocks them.
    _note->setText(on && _notifications->denied()
            ? u"L’appareil bloque les notifications de Toravel\u00a0: autorisez-les dans ses "
              u"réglages."_s
            : u"Le moment se règle dans chaque rappel et chaque événement, « Me prévenir ». Les "
              u"notifications partent de cet appareil, même hors connexion\u00a0; sur l’écran "
              u"verrouillé, leur contenu suit le réglage de l’appareil."_s);
}

LockDelayChoice::LockDelayChoice(LockDelay &delay, QWidget *parent)
    : QWidget(parent)
    , _delay(&delay)
{
    setObjectName(u"lockDelayChoice"_s);
    auto *column = makeColumn(this, gap::small);
    column->addWidget(plainLabel(u"Verrouiller après"_s, TextStyle::labelLarge, this));
    QStringList labels;
    // One chip for each entry of `LockDelay::choices`, in the same order: the handler and `follow`
    // both rely on that to go from an index to a duration and back.
    for (const std::chrono::minutes choice : LockDelay::choices)
        labels.append(lockDelayLabel(choice, true));
    _chips = new ChoiceChips(labels, std::nullopt, u"Verrouiller après"_s, false, this);
    column->addWidget(_chips);
    column->addWidget(
        note(u"Le temps que Toravel peut rester en arrière-plan, sur cet appareil, "
             u"avant de redemander votre empreinte, votre visage ou votre code\u00a0: "
             u"plus court, c’est plus sûr si l’appareil est perdu ou prêté."_s,
            this));
    connect(_chips, &ChoiceChips::chosen, this, [this](std::optional<int> index) {
        if (!index)
            return;
        // `at` throws on an index outside the list instead of reading past its end.
        const std::chrono::minutes choice = LockDelay::choices.at(size_t(*index));
        QPointer<LockDelay> delay = _delay;
        components::launch(this, [delay, choice]() -> QCoro::Task<> {
            if (delay)
                delay->choose(choice);
            co_return;
        });
        follow();
    });
    connect(&delay, &LockDelay::changed, this, &LockDelayChoice::follow);
    follow();
}

void LockDelayChoice::follow()
{
    if (!_delay)
        return;
    for (int index = 0; index < int(LockDelay::choices.size()); ++index) {
        // Compares whole durations; a stored delay that is not among the choices selects no new
        // chip.
        if (LockDelay::choices.at(size_t(index)) == _delay->value())
            _chips->setCurrent(index);
    }
}

} // namespace toravel
