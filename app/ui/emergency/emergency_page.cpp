/*
 * Shows the emergency sheet of one home and rebuilds its content at each refresh. A refresh picks
 * the home, computes its sheet into _sheet, then builds the cards with callbacks leading back to
 * the page's methods. Exporting and editing start from that stored sheet, so they act on what was
 * last shown and do nothing when there is none. Work that waits is handed to `run` with copies or
 * guarded pointers, since a refresh or the page's closing may come in between.
 */
#include "ui/emergency/emergency_page.h"

#include "core/data_values.h"
#include "core/errors.h"
#include "data/orvo_controller.h"
#include "platform/plugin_registry.h"
#include "platform/url_opener.h"
#include "ui/components/app_bar.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/flow_layout.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/slices.h"
#include "ui/components/tiles.h"
#include "ui/emergency/emergency_cards.h"
#include "ui/emergency/emergency_editing.h"
#include "ui/emergency/emergency_numbers.h"
#include "ui/forms/entity_form.h"
#include "ui/records/record_sheet.h"
#include "ui/scope.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

const QString pageTitle = u"En cas d’urgence"_s;

// Puts secondary residences last. A home with another type, or none, ranks first.
int rankOf(const Entity &home)
{
    return home.text("type") == u"Résidence secondaire" ? 1 : 0;
}

} // namespace

EmergencyPage::EmergencyPage(PageContext context, std::optional<QString> homeId, QWidget *parent)
    : Page(std::move(context), parent)
    , _homeId(std::move(homeId))
{
    setObjectName(u"emergencyPage"_s);
    QVBoxLayout *column = makeColumn(this);
    _bar = new AppBar(pageTitle, this);
    _print = makeIconButton(
        u"print"_s, u"Enregistrer en PDF, pour l’imprimer"_s, u"printSheet"_s, _bar);
    connect(static_cast<QAbstractButton *>(_print), &QAbstractButton::clicked, this,
        &EmergencyPage::exportSheet);
    _bar->addAction(_print);
    _edit = makeIconButton(u"edit"_s, u"Gaz et consignes"_s, u"editSheet"_s, _bar);
    connect(static_cast<QAbstractButton *>(_edit), &QAbstractButton::clicked, this,
        &EmergencyPage::editSheet);
    _bar->addAction(_edit);
    column->addWidget(_bar);
    _body = new PageBody(980, this);
    column->addWidget(_body, 1);
    _contacts = new Slices(contactsAtOnce, this);
    // Growing the list asks for a rebuild, in which refresh takes as many contacts as shown() then
    // allows.
    connect(_contacts, &Slices::grown, this, &EmergencyPage::requestRefresh);
}

// Rank comes before title: a main home titled "Villa" precedes a secondary one titled "Chalet".
// Homes equal in both keep the order of the source, so they do not swap between refreshes.
QList<EntityPtr> EmergencyPage::homesInOrder(const RecordSource &source)
{
    QList<EntityPtr> homes = source.list(u"home"_s);
    std::stable_sort(homes.begin(), homes.end(), [](const EntityPtr &a, const EntityPtr &b) {
        const int left = rankOf(*a);
        const int right = rankOf(*b);
        if (left != right)
            return left < right;
        // Plain character order, as the user wrote the titles.
        return titleText(*a) < titleText(*b);
    });
    return homes;
}

// Falls back to the first home when none was chosen or the chosen one is not in the list. The
// choice itself is kept, so that home shows again if it comes back. Null means there is no home at
// all.
EntityPtr EmergencyPage::shownHome() const
{
    const QList<EntityPtr> homes = homesInOrder(controller());
    for (const EntityPtr &home : homes) {
        if (_homeId && home->id() == *_homeId)
            return home;
    }
    return homes.isEmpty() ? nullptr : homes.first();
}

void EmergencyPage::chooseHome(const QString &homeId)
{
    _homeId = homeId;
    // Done before the refresh, so that the number of contacts opened for the previous home does
    // not carry over to this one.
    _contacts->reset();
    requestRefresh();
}

void EmergencyPage::changeEvent(QEvent *event)
{
    // The cards take their colours from the palette in force when they are built.
    if (event->type() == QEvent::PaletteChange)
        requestRefresh();
    Page::changeEvent(event);
}

void EmergencyPage::replaceContent(QWidget *content)
{
    _body->replace(_content, content);
}

// Both paths, with and without a home, build the new content in full before replaceContent puts it
// in place of the old.
void EmergencyPage::refresh()
{
    const OrvoController &source = controller();
    const QList<EntityPtr> homes = homesInOrder(source);
    const EntityPtr home = shownHome();
    auto *content = new QWidget(_body->contentParent());
    content->setObjectName(u"emergencyContent"_s);
    QVBoxLayout *column = makeColumn(content, gap::large);
    if (!home) {
        // With the sheet gone, exportSheet, editSheet and editContact return at once, even if
        // called other than by the buttons hidden here.
        _sheet.reset();
        _print->hide();
        _edit->hide();
        column->addWidget(new EmptyHint(
            u"Ajoutez votre maison : sa fiche d’urgence se remplit d’elle-même de ce que vous "
            u"décrivez (vanne d’eau, tableau électrique, gaz, contacts)."_s));
        replaceContent(content);
        return;
    }
    _sheet = emergencyOf(source, home);
    // Decides both the edit button and which actions the cards receive, so the two cannot
    // disagree.
    const bool editable = source.editable(*home);
    _print->show();
    _edit->setVisible(editable);

    if (homes.size() > 1) {
        auto *chips = new QWidget(content);
        chips->setObjectName(u"homeChips"_s);
        auto *flow = new FlowLayout(chips, gap::small, gap::small);
        for (const EntityPtr &candidate : homes) {
            auto *chip = new Chip(titleText(*candidate), true, chips);
            chip->setObjectName(u"homeChip"_s);
            chip->setIcon(icon(u"home"_s));
            // Compared with the home shown, not with _homeId, so the home taken as a fallback has
            // its chip checked too.
            chip->setChecked(candidate->id() == home->id());
            connect(chip, &QAbstractButton::clicked, this,
                [this, id = candidate->id()] { chooseHome(id); });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
    QStringList place;
    // With several homes the checked chip already gives the title, so the line holds the address
    // alone. A single home gives "title · address", and with neither text there is no line.
    if (homes.size() == 1)
        place.append(titleText(*home));
    if (const QString address = home->text("address"); !address.isEmpty())
        place.append(address);
    if (!place.isEmpty()) {
        QLabel *line = plainLabel(place.join(u" · "_s), TextStyle::bodySmall, content);
        line->setObjectName(u"homePlace"_s);
        line->setWordWrap(true);
        column->addWidget(line);
    }

    emergency::CardActions actions;
    // These three are given to readers too. The callbacks can hold `this` directly because the
    // cards sit inside the page, unlike the coroutines below, which may still be waiting when it
    // closes.
    actions.dial = [this](const QString &number) { dial(number); };
    actions.showRecord = [this](const EntityPtr &record) { records::openSheet(part(), record); };
    actions.exportSheet = [this] { exportSheet(); };
    if (editable) {
        actions.editSheet = [this] { editSheet(); };
        actions.editContact
            = [this](std::optional<Json> contact) { editContact(std::move(contact)); };
        // Opens a plumbing form filled in for this home's main valve; nothing is saved here. The
        // id is copied because `home` is local to this refresh.
        actions.addWaterValve = [this, homeId = home->id()] {
            openForm(this, context(),
                { .kind = u"plumbing"_s,
                    .values = Json { { "homeId", homeId.toStdString() }, { "point", "main_valve" },
                        { "status", "ok" } } });
        };
    }
    // Left empty in the demo and for users who are not administrators.
    if (!source.demo() && source.isAdmin())
        actions.invite = [this] { navigation().push(this, Route::settings()); };

    column->addWidget(new emergency::CutGrid(*_sheet, actions));
    column->addWidget(emergency::numbersCard(_sheet->numbers, actions));
    // The total is passed to shown() because first() must not be asked for more contacts than
    // there are.
    QWidget *contacts = emergency::contactsCard(
        _sheet->contacts.first(_contacts->shown(_sheet->contacts.size())), actions);
    column->addWidget(contacts);
    // The list order is the order on the page. A card function may return null when it has nothing
    // to show, and that place is skipped.
    for (QWidget *card : { emergency::instructionsCard(_sheet->instructions, actions),
             emergency::peopleCard(_sheet->people, actions),
             emergency::petsCard(_sheet->pets, actions) }) {
        if (card)
            column->addWidget(card);
    }
    column->addWidget(emergency::purposeCard(actions));
    // Repeated at each refresh, as each one makes another contacts card.
    _contacts->follow(contacts);
    replaceContent(content);
}

void EmergencyPage::exportSheet()
{
    if (!_sheet)
        return;
    // The sheet is copied because a refresh during the save dialog may replace or reset _sheet.
    run([self = QPointer<EmergencyPage>(this), sheet = *_sheet]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto exporting = emergency::exportEmergency(self, self->context(), sheet);
        co_await exporting;
    });
}

void EmergencyPage::editSheet()
{
    if (!_sheet)
        return;
    // Not a coroutine itself: editEmergency takes both arguments by value and so keeps them
    // through its waits.
    run([from = part(), home = *_sheet->home] { return emergency::editEmergency(from, home); });
}

// No contact means adding a new one.
void EmergencyPage::editContact(std::optional<Json> contact)
{
    if (!_sheet)
        return;
    run([from = part(), home = *_sheet->home, contact = std::move(contact)] {
        return emergency::editContact(from, home, contact);
    });
}

void EmergencyPage::dial(const QString &number)
{
    Scope *scope = context().scope;
    // A missing scope or plugin leaves this null; the call still goes on, to copy the number
    // instead.
    std::shared_ptr<UrlOpener> opener
        = scope && scope->plugins() ? scope->plugins()->urlOpener() : nullptr;
    run([self = QPointer<EmergencyPage>(this), opener, number]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto calling = call(self, opener, number);
        co_await calling;
    });
}

// Tries to open the number as a link and falls back to the clipboard. The arguments are taken by
// value, so they last through the wait.
QCoro::Task<> call(QWidget *context, std::shared_ptr<UrlOpener> opener, QString number)
{
    const QPointer<QWidget> caller(context);
    QUrl address;
    address.setScheme(u"tel"_s);
    // Spaces leave the link only: "116 117" gives tel:116117, while the clipboard and the message
    // keep the number as displayed.
    address.setPath(QString(number).remove(u' '));
    bool opened = false;
    if (opener) {
        // The link service failing is said, not left to end the action unexplained.
        try {
            auto opening = opener->open(address);
            opened = co_await opening;
        } catch (...) {
            if (caller)
                toast(caller, components::failureText(std::current_exception()));
            // A failure ends here, so the clipboard serves only when there is no opener or it
            // answered that nothing was opened.
            co_return;
        }
    }
    if (opened || !caller)
        co_return;
    QGuiApplication::clipboard()->setText(number);
    toast(caller, number + u" copié."_s);
}

} // namespace toravel
