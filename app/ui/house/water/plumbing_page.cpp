/*
 * Rebuilds the whole view of one home at each refresh: it reads the search field, lets
 * plumbing::listing sort the records, builds a fresh content widget and swaps it in. The maps from
 * record id to widget are refilled on the way, so that a reveal can find what to scroll to. A
 * reveal is asked for through _revealPending, started by the refresh that consumes the flag, run
 * from a zero timer, and put off through _revealWhenShown while the page is hidden. Taps open
 * sheets, forms or dialogs, and what these change appears here at a later refresh.
 */
#include "ui/house/water/plumbing_page.h"

#include "core/data_values.h"
#include "core/format.h"
#include "core/plumbing.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/app_bar.h"
#include "ui/components/controls.h"
#include "ui/components/fab.h"
#include "ui/components/icons.h"
#include "ui/components/layouts.h"
#include "ui/components/page_body.h"
#include "ui/components/panel.h"
#include "ui/components/search_field.h"
#include "ui/components/tiles.h"
#include "ui/forms/entity_form.h"
#include "ui/house/water/manifold_diagram.h"
#include "ui/house/water/manifold_dialogs.h"
#include "ui/house/water/plumbing_frame.h"
#include "ui/records/record_actions.h"
#include "ui/records/record_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

QColor plumbingColor(const Palette &palette)
{
    return domainOf(u"plumbing").colorIn(palette);
}

} // namespace

std::optional<PlumbingPage::Opening> PlumbingPage::openingFor(
    const RecordSource &source, const QString &id, const QString &query)
{
    const EntityPtr record = source.find(id);
    if (!record || record->deleted())
        return std::nullopt;
    if (record->kind() == u"home")
        return Opening { record->id(), query, std::nullopt };
    // A plumbing record opens the page of its home and becomes the record to reveal: a point "p1"
    // whose homeId is "h1" gives { "h1", query, "p1" }.
    if (record->kind() == u"plumbing")
        return Opening { record->text("homeId"), query, record->id() };
    return std::nullopt;
}

PlumbingPage::PlumbingPage(PageContext context, Opening opening, QWidget *parent)
    : Page(std::move(context), parent)
    , _opening(std::move(opening))
{
    setObjectName(u"plumbingPage"_s);
    QVBoxLayout *column = makeColumn(this);
    _bar = new AppBar(u"Plomberie"_s, this);
    column->addWidget(_bar);
    _pinned = new PinnedPage(1100, this);
    column->addWidget(_pinned, 1);
    _search = new SearchField(u"Chercher : cuisine, lavabo, chauffe-eau…"_s);
    _search->setObjectName(u"plumbingSearch"_s);
    // Set before textChanged is connected, so the initial query does not run the handler below;
    // whether it calls for a reveal is decided at the end of the constructor.
    _search->setText(_opening.query);
    _pinned->addHeader(_search);
    _count = plainLabel({}, TextStyle::labelLarge);
    _count->setObjectName(u"plumbingCount"_s);
    _count->hide();
    _pinned->addHeader(_count);
    connect(_search, &SearchField::textChanged, this, [this] {
        _revealPending = true;
        requestRefresh();
    });
    // Emptying the field with its button does not scroll.
    connect(_search->clearButton(), &QAbstractButton::clicked, this,
        [this] { _revealPending = false; });
    _fab = new ExtendedFab(u"add"_s, u"Ajouter"_s, this);
    connect(_fab, &QAbstractButton::clicked, this, [this] { chooseAddition(); });
    // Scrolling is wanted at the first refresh only with a record to show or a query holding at
    // least one word; a query of blanks alone leaves the page at its top.
    _revealPending = _opening.revealId || !plumbing::searchWords(_opening.query).isEmpty();
}

void PlumbingPage::changeEvent(QEvent *event)
{
    // Frames fetch their colours at each paint, but the key-point icon and the small label above
    // the place get a fixed colour when built, so a new palette needs a rebuild and not just a
    // repaint.
    if (event->type() == QEvent::PaletteChange)
        requestRefresh();
    Page::changeEvent(event);
}

void PlumbingPage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (_revealWhenShown) {
        // Lowered before the reveal is started, so that hiding and showing the page again later
        // does not scroll it a second time.
        _revealWhenShown = false;
        revealFirst();
    }
}

QWidget *PlumbingPage::viewOf(const QString &id) const
{
    // An unknown id yields an empty QPointer, and a widget destroyed since the last refresh reads
    // as null too, so callers have to test the result.
    return _keys.value(id).data();
}

void PlumbingPage::refresh()
{
    const OrvoController &records = controller();
    const plumbing::Search search(records, plumbing::searchWords(_search->text()));
    const plumbing::Listing listed = plumbing::listing(records, _opening.homeId, search);
    // The opening is kept for the life of the page, so the record it names is outlined again after
    // every rebuild, not just the first.
    const auto revealed = [this](const EntityPtr &record) {
        return _opening.revealId && record->id() == *_opening.revealId;
    };
    _count->setVisible(search.active());
    if (search.active())
        _count->setText(plumbing::countLine(plumbing::matchCount(listed, search)));

    // Emptied before anything is built, because keyPoint, pointRow and the manifold loop below
    // insert the new widgets as they go; clearing later would lose them.
    _keys.clear();
    _diagrams.clear();
    // Filled completely before it takes the place of the old content at the end, so the page is
    // not left half built in between.
    auto *content = new QWidget(_pinned->body()->contentParent());
    content->setObjectName(u"plumbingContent"_s);
    QVBoxLayout *column = makeColumn(content, gap::medium);

    // Where to cut the water comes first.
    if (listed.mainValves.isEmpty()) {
        // This hint is shown during a search as well, unlike the button for adding a meter. Its
        // look has no border function, so only the tinted fill is drawn.
        auto *card = new PlumbingFrame({ .fill
            = [](const Palette &palette) { return domainOf(u"plumbing").tintIn(palette); } });
        card->setObjectName(u"mainValveHint"_s);
        QVBoxLayout *inside = makeColumn(card);
        inside->setContentsMargins(16, 16, 16, 16);
        inside->addWidget(new EmptyHint(
            u"En cas de fuite, chaque seconde compte : notez où se trouve la vanne d’arrêt "
            u"générale."_s,
            u"Indiquer où couper l’eau"_s, [this] { add(u"main_valve"_s); }));
        column->addWidget(card);
    }
    // Main valves stay listed whatever is searched; a match merely outlines them. The test of
    // search.active() is needed because a search without words matches every point and would
    // outline them all.
    for (const EntityPtr &valve : listed.mainValves) {
        column->addWidget(keyPoint(valve, u"COUPER L’EAU"_s,
            (search.active() && search.pointMatches(valve)) || revealed(valve)));
    }
    for (const EntityPtr &meter : listed.waterMeters) {
        // The list mixes the records found by waterMetersOf with plumbing points of type "meter".
        // Only a plumbing record is tried against the search, which agrees with matchCount: it
        // counts points and outlets, not the other meter records.
        const bool point = meter->kind() == u"plumbing";
        column->addWidget(keyPoint(meter, u"COMPTEUR D’EAU"_s,
            (point && search.active() && search.pointMatches(meter)) || revealed(meter)));
    }
    // Not offered during a search, where the list is empty for the same reason as before and the
    // button would only stand between the matches.
    if (listed.waterMeters.isEmpty() && !search.active()) {
        QPushButton *meter = makeButton(
            u"Ajouter le compteur d’eau"_s, ButtonStyle::text, u"addWaterMeter"_s, { u"speed"_s });
        connect(meter, &QPushButton::clicked, this, [this] {
            openForm(this, context(),
                { .kind = u"meter"_s,
                    .values = Json { { "homeId", _opening.homeId.toStdString() },
                        { "energy", "water" }, { "title", "Compteur d’eau" } } });
        });
        column->addWidget(meter, 0, Qt::AlignLeft);
    }

    auto *heading = new QHBoxLayout;
    heading->addWidget(plainLabel(u"Nourrices"_s, TextStyle::titleMedium), 1);
    QPushButton *addManifold
        = makeButton(u"Ajouter une nourrice"_s, ButtonStyle::text, u"addManifold"_s, { u"add"_s });
    connect(addManifold, &QPushButton::clicked, this, [this] { newManifold(); });
    heading->addWidget(addManifold);
    column->addLayout(heading);
    if (listed.manifolds.isEmpty()) {
        QLabel *explained = plainLabel(
            u"La nourrice répartit l’eau vers chaque pièce, avec une vanne par départ. "
            u"Notez-les pour couper une seule pièce sans priver toute la maison."_s,
            TextStyle::bodySmall);
        explained->setObjectName(u"manifoldExplanation"_s);
        explained->setWordWrap(true);
        column->addWidget(explained);
    }
    for (const EntityPtr &manifold : listed.manifolds) {
        ManifoldDiagram::Matches matches;
        if (search.active()) {
            const QStringList words = search.words();
            // The diagram keeps this function after refresh returns, so it must not refer to the
            // local `search`. It holds its own copy of the words and a guarded pointer to the
            // controller, builds a Search for each outlet asked about, and answers false once the
            // controller is gone.
            const QPointer<const OrvoController> source(&records);
            matches = [source, words](const Entity &entity, const Json &outlet) {
                return source && plumbing::Search(*source, words).outletMatches(entity, outlet);
            };
        }
        // Outside a search a revealed manifold is marked as a whole; during one that mark is
        // dropped, and the match function tells which outlets stand out.
        auto *diagram = new ManifoldDiagram(
            context(), manifold, matches, revealed(manifold) && !search.active());
        // Entered in both maps: _keys serves a reveal of the whole manifold, _diagrams one that
        // must scroll to a single outlet.
        _keys.insert(manifold->id(), diagram);
        _diagrams.insert(manifold->id(), diagram);
        column->addWidget(diagram);
    }

    // The other points, by type in the order of the vocabulary.
    for (const Labelled &type : plumbingPoints()) {
        // These two types have their own sections above. "meter" needs no such test: listing puts
        // those points among the water meters, so their group comes out empty and is skipped
        // below.
        if (type.key == u"main_valve" || type.key == u"manifold")
            continue;
        QList<EntityPtr> points;
        for (const EntityPtr &point : listed.others) {
            // Compared through pointType and not the raw field, so a point saved without a type
            // falls in the "other" group.
            if (plumbing::pointType(*point) == type.key)
                points.append(point);
        }
        if (points.isEmpty())
            continue;
        QLabel *title = plainLabel(type.label, TextStyle::titleMedium);
        title->setObjectName(u"pointGroup"_s);
        column->addWidget(title);
        auto *card = new QFrame;
        card->setProperty("card", true);
        card->setObjectName(u"pointGroupCard"_s);
        QVBoxLayout *rows = makeColumn(card);
        rows->setContentsMargins(4, 4, 4, 4);
        // During a search every row is outlined without a further test, because listing has
        // already dropped from `others` the points that do not match.
        for (const EntityPtr &point : points)
            rows->addWidget(pointRow(point, search.active() || revealed(point)));
        column->addWidget(card);
    }

    // The plans and photos.
    auto *documents = new QWidget;
    QVBoxLayout *documentRows = makeColumn(documents);
    for (const EntityPtr &document : listed.documents) {
        documentRows->addWidget(new ItemTile({ .title = titleText(*document),
            .subtitle = records::documentState(records, *document),
            .domain = domainOf(u"document"),
            .onTap = [this, document] { details(document); } }));
    }
    QPushButton *addDocument = makeButton(u"Ajouter un schéma ou une photo"_s, ButtonStyle::text,
        u"addPlumbingDocument"_s, { u"camera_alt"_s });
    // The category given here is the exact text that listing looks for, along with the home id; a
    // document saved under another category would not come back in this section.
    connect(addDocument, &QPushButton::clicked, this, [this] {
        openForm(this, context(),
            { .kind = u"document"_s,
                .values = Json {
                    { "homeId", _opening.homeId.toStdString() }, { "category", "Plomberie" } } });
    });
    documentRows->addWidget(addDocument, 0, Qt::AlignLeft);
    SectionCard::Fields plans;
    plans.domain = domainOf(u"document");
    plans.title = u"Schémas et photos"_s;
    if (listed.documents.isEmpty())
        plans.subtitle = u"Plan de plomberie, photos des vannes…"_s;
    plans.child = documents;
    auto *plansCard = new SectionCard(std::move(plans));
    plansCard->setObjectName(u"plumbingDocuments"_s);
    column->addWidget(plansCard);
    // Room under the last card for the floating button.
    column->addSpacing(72);

    PageBody *body = _pinned->body();
    body->replace(_content, content);
    // The flag is used up here, so a later refresh caused by a change of records or of palette
    // rebuilds the page without moving it. Only a new search text raises it again.
    if (_revealPending) {
        _revealPending = false;
        revealFirst();
    }
}

// The card's outline is settled when it is built: `outlined` is copied into the border function,
// which picks the caution colour and a width of 3, or the line colour and a width of 1. Changing
// it takes a new card, hence a refresh.
QWidget *PlumbingPage::keyPoint(const EntityPtr &record, const QString &label, bool outlined)
{
    auto *card = new PlumbingFrame(
        { .fill = [](const Palette &palette) { return domainOf(u"plumbing").tintIn(palette); },
            .border =
                [outlined](const Palette &palette) {
                    return palette.color(outlined ? palette.caution : palette.line);
                },
            .borderWidth = outlined ? 3.0 : 1.0 });
    card->setObjectName(u"keyPoint"_s);
    // Only records the state for outlined(); painting does not read it, so it has to be given the
    // same value as the look above.
    card->setOutlined(outlined);
    card->setOnTap([this, record] { details(record); });
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(14);
    // A record without a "point" of "main_valve", which includes those of another kind than
    // plumbing, gets the meter's icon.
    const bool valve = record->text("point") == u"main_valve";
    row->addWidget(new Glyph(valve ? u"water_drop"_s : u"speed"_s,
                       domainOf(u"plumbing").colorIn(currentPalette()), 28),
        0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *kicker = plainLabel(label);
    kicker->setFont(interfaceFont(12, QFont::Bold));
    QPalette colours = kicker->palette();
    colours.setColor(QPalette::WindowText, plumbingColor(currentPalette()));
    kicker->setPalette(colours);
    texts->addWidget(kicker);
    const QString location = record->text("location");
    QLabel *place = plainLabel(
        location.isEmpty() ? u"Emplacement non renseigné"_s : location, TextStyle::titleLarge);
    place->setObjectName(u"keyPointPlace"_s);
    place->setWordWrap(true);
    texts->addWidget(place);
    const QString more = format::joined({ titleText(*record), record->text("serves") });
    if (!more.isEmpty()) {
        QLabel *line = plainLabel(more, TextStyle::bodySmall);
        line->setWordWrap(true);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    row->addWidget(new Glyph(u"chevron_right"_s, &Palette::muted, 24), 0, Qt::AlignVCenter);
    // The whole card is registered, so that a reveal brings its border into sight along with its
    // texts.
    _keys.insert(record->id(), card);
    return card;
}

QWidget *PlumbingPage::pointRow(const EntityPtr &point, bool outlined)
{
    // Left without fill and border when the row is not outlined: the frame then paints nothing and
    // the card behind shows through.
    PlumbingFrame::Look look;
    if (outlined) {
        look.fill = [](const Palette &palette) { return palette.color(palette.warningTint); };
        look.border = [](const Palette &palette) { return palette.color(palette.caution); };
        look.borderWidth = 2;
    }
    look.radius = 10;
    auto *surface = new PlumbingFrame(look);
    surface->setObjectName(u"pointRow"_s);
    surface->setOutlined(outlined);
    QVBoxLayout *inside = makeColumn(surface);
    // An outline of width 2 covers the outer 2 pixels, exactly this margin, so the tile does not
    // hide it. The margin is the same without an outline, so a row keeps its size when a search
    // begins or ends.
    inside->setContentsMargins(2, 2, 2, 2);
    QWidget *trailing = nullptr;
    if (point->text("status") == u"check")
        trailing = new Pill({ .text = u"À vérifier"_s, .icon = u"error_outline"_s, .warn = true });
    inside->addWidget(new ItemTile({ .title = titleText(*point),
        .subtitle = format::joined(
            { point->text("location"), point->text("serves"), point->text("reference") }),
        .domain = domainOf(u"plumbing"),
        .trailing = trailing,
        .onTap = [this, point] { details(point); } }));
    _keys.insert(point->id(), surface);
    return surface;
}

void PlumbingPage::revealFirst()
{
    // After the next frame, once the new content has its place.
    QTimer::singleShot(0, this, [self = QPointer<PlumbingPage>(this)] {
        if (self)
            self->reveal();
    });
}

// Each early return leaves _revealed and _reveals as they were: they change together, and only
// once a scroll has been asked for.
void PlumbingPage::reveal()
{
    // Scrolling means nothing before the page is laid out on screen: it waits to be shown.
    if (!isVisible()) {
        _revealWhenShown = true;
        return;
    }
    // Worked out afresh and not handed over by refresh, since the timer or the wait to be shown
    // may let the text or the records change in between.
    const OrvoController &records = controller();
    const plumbing::Search search(records, plumbing::searchWords(_search->text()));
    const plumbing::Listing listed = plumbing::listing(records, _opening.homeId, search);
    const std::optional<plumbing::Target> target
        = plumbing::revealTarget(records, listed, search, _opening.revealId);
    if (!target)
        return;
    // The content's height is settled before measuring where to scroll.
    if (QWidget *inner = _pinned->body()->widget()) {
        if (inner->layout())
            inner->layout()->activate();
        inner->adjustSize();
    }
    if (target->outletId) {
        ManifoldDiagram *diagram = _diagrams.value(target->recordId);
        if (!diagram)
            return;
        // The outlets are read from the entity the diagram holds, not from the controller, because
        // showOutlet takes a position: with outlets a, b, c drawn and c the target, index is 2,
        // which must be the third one on screen.
        const EntityPtr manifold = diagram->entity();
        const QList<Json> outlets = outletsOf(*manifold);
        for (qsizetype index = 0; index < outlets.size(); ++index) {
            if (dataText(outlets.at(index), "id") == *target->outletId) {
                diagram->showOutlet(index, scrollMilliseconds);
                _revealed = target;
                ++_reveals;
                return;
            }
        }
        // An outlet that the diagram's entity does not hold ends the reveal; the page does not
        // fall back on showing the whole manifold.
        return;
    }
    // Reached for points, and for a manifold revealed without a search, whose target names no
    // outlet. The view is null when the record has no widget in the current content.
    QWidget *view = viewOf(target->recordId);
    if (!view)
        return;
    scrollIntoSight(view, view->rect(), 0.2, scrollMilliseconds);
    _revealed = target;
    ++_reveals;
}

// `type` is a key of the point vocabulary. The new point starts with status "ok", so its row
// carries no "À vérifier" pill until the status becomes "check".
void PlumbingPage::add(const QString &type)
{
    openForm(this, context(),
        { .kind = u"plumbing"_s,
            .values = Json { { "homeId", _opening.homeId.toStdString() },
                { "point", type.toStdString() }, { "status", "ok" } } });
}

void PlumbingPage::newManifold()
{
    // Takes copies of the part and the home id and not the page itself, so the work started does
    // not reach back into this object.
    run([from = part(), homeId = _opening.homeId] {
        return manifold::createManifold(from, homeId);
    });
}

void PlumbingPage::details(const EntityPtr &record)
{
    records::openSheet(part(), record);
}

void PlumbingPage::chooseAddition()
{
    // The panel returns the key of the tapped tile as its result, and this coroutine resumes with
    // it. A manifold then goes through its own dialog, while any other type opens the ordinary
    // form.
    run([self = QPointer<PlumbingPage>(this)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        PanelContent content;
        content.title = u"Que voulez-vous noter ?"_s;
        content.objectName = u"plumbingAdd"_s;
        for (const Labelled &type : plumbingPoints()) {
            // The tap function is an argument of the tile's constructor, so it exists before the
            // tile it must pass to closePanel. The shared holder is filled just after
            // construction, and its QPointer turns null if the tile is destroyed.
            auto holder = std::make_shared<QPointer<QWidget>>();
            auto *tile = new ItemTile({ .title
                = type.key == u"manifold" ? u"Nourrice (eau froide ou chaude)"_s : type.label,
                .domain = domainOf(u"plumbing"),
                .onTap = [holder, key = type.key] {
                    if (*holder)
                        closePanel(*holder, key);
                } });
            tile->setObjectName(u"addType"_s);
            *holder = tile;
            content.body.append(tile);
        }
        auto asking = showPanel(self, std::move(content));
        const std::optional<QVariant> chosen = co_await asking;
        // The page may have been destroyed while the panel was open, so `self` is tested again
        // after the wait; no value means that nothing was chosen.
        if (!self || !chosen)
            co_return;
        const QString type = chosen->toString();
        if (type == u"manifold")
            self->newManifold();
        else
            self->add(type);
    });
}

} // namespace toravel
