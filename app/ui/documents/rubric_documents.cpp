/*
 * Turns the household's documents into what the rubric screens show: sorted lists, groups by
 * rubric or by holder, count texts, and the row and list widgets that draw them. Documents go from
 * allDocuments through byRubric into the Fields of a RubricDocuments, which keeps the chosen
 * category, puts the important papers under their holders and hands the rows to a DocumentList. A
 * tap on a chip leaves as a signal and changes nothing here: the filter is fixed when the view is
 * built, so a new filter means a new view. With fresh data, refill comes first, and a new view is
 * built when it returns false.
 */
#include "ui/documents/rubric_documents.h"

#include "core/data_values.h"
#include "core/queries.h"
#include "core/vocabulary.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/tiles.h"
#include "ui/documents/document_list.h"
#include "ui/forms/form_inputs.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace toravel {

using namespace Qt::StringLiterals;

namespace documents_page {

QStringList rubricNames()
{
    QStringList names;
    for (const Rubric &rubric : rubrics())
        names.append(rubric.name);
    return names;
}

QString rubricIcon(const QString &rubric)
{
    // The lookup is by exact name, accents included, so a rubric renamed in the vocabulary shows
    // the folder until its key here is renamed too.
    static const QHash<QString, QString> icons { { u"Papiers importants"_s, u"assignment_ind"_s },
        { u"Maison"_s, u"home"_s }, { u"Factures et garanties"_s, u"receipt"_s },
        { u"Véhicules"_s, u"directions_car"_s }, { u"Animaux"_s, u"pets"_s } };
    return icons.value(rubric, u"folder"_s);
}

QString countText(qsizetype count)
{
    if (count == 0)
        return u"Aucun document"_s;
    // The plural starts at two. Chained arg() calls fill the lowest marker left, so the count
    // takes %1 and the ending %2: 1 gives "1 document", 2 gives "2 documents".
    return u"%1 document%2"_s.arg(count).arg(count >= 2 ? u"s"_s : QString());
}

QList<EntityPtr> allDocuments(const RecordSource &source)
{
    QList<EntityPtr> documents = source.list(u"document"_s);
    // The stable sort leaves documents with equal update times in the order the source listed
    // them.
    std::stable_sort(documents.begin(), documents.end(),
        [](const EntityPtr &a, const EntityPtr &b) { return a->updatedAt() > b->updatedAt(); });
    return documents;
}

QHash<QString, QList<EntityPtr>> byRubric(
    const RecordSource &source, const QList<EntityPtr> &documents)
{
    QHash<QString, QList<EntityPtr>> filed;
    // Appending in input order is what sorts the groups: they are most recent first only if
    // `documents` already is, as allDocuments returns it. A rubric without documents gets no key
    // at all.
    for (const EntityPtr &document : documents)
        filed[rubricOf(source, *document)].append(document);
    return filed;
}

QList<QPair<QString, QList<EntityPtr>>> byHolder(
    const RecordSource &source, const QList<EntityPtr> &papers)
{
    // A holder ranks where its name first comes; other names after all of them.
    const QStringList names = holders(source);
    // Names are folded on both sides of the lookup, so a paper finds its holder despite
    // differences that fold() removes. When two holders fold alike, the first keeps its rank.
    QHash<QString, qsizetype> ranking;
    for (qsizetype at = 0; at < names.size(); ++at) {
        const QString name = fold(names.at(at));
        if (!ranking.contains(name))
            ranking.insert(name, at);
    }
    // Takes the first rubric of the vocabulary as the one the papers belong to, so this sort
    // depends on the order of rubrics().
    const QStringList categories = rubrics().front().categories;
    // Each paper read once: its holder's rank, its category's and its title.
    struct Placed {
        qsizetype holder;
        qsizetype category;
        QString title;
        EntityPtr paper;
    };
    std::vector<Placed> placed;
    placed.reserve(std::size_t(papers.size()));
    for (const EntityPtr &paper : papers) {
        const QString holder = paper->text("holder");
        // With two holders, the ranks are 0 and 1 for them, 2 for another name and 3 for a blank
        // holder, which gives the order of the groups.
        const qsizetype rank = holder.trimmed().isEmpty()
            ? names.size() + 1
            : ranking.value(fold(holder), names.size());
        // indexOf returns -1 for a category outside the rubric, so such a paper comes before the
        // others of its holder rank.
        placed.push_back(
            { rank, categories.indexOf(paper->text("category")), titleText(*paper), paper });
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        if (a.holder != b.holder)
            return a.holder < b.holder;
        if (a.category != b.category)
            return a.category < b.category;
        // Titles compare by character code, not by the language's rules: capitals come before
        // small letters, and accented letters after both.
        return a.title < b.title;
    });
    QList<EntityPtr> sorted;
    sorted.reserve(qsizetype(placed.size()));
    for (Placed &each : placed)
        sorted.append(std::move(each.paper));
    QList<QPair<QString, QList<EntityPtr>>> groups;
    for (const EntityPtr &paper : std::as_const(sorted)) {
        const QString holder = paper->text("holder");
        const QString name = holder.trimmed().isEmpty() ? u"Pour tout le foyer"_s : holder;
        // Names outside the household share one rank, so the category sort can mix their papers.
        // Searching all the groups, not just the last, keeps a single group for a name; the groups
        // stand in the order their first paper comes.
        auto group = std::find_if(
            groups.begin(), groups.end(), [&name](const auto &g) { return g.first == name; });
        if (group == groups.end())
            groups.append({ name, { paper } });
        else
            group->second.append(paper);
    }
    return groups;
}

} // namespace documents_page

// --- RubricRow -------------------------------------------------------------------------------

RubricRow::RubricRow(const QString &rubric, qsizetype count, std::optional<bool> chosen,
    std::function<void()> onTap, QWidget *parent)
    : TapRow(std::move(onTap), parent)
    , _rubric(rubric)
    , _chosen(chosen)
{
    setObjectName(u"rubricRow"_s);
    setAccessibleName(rubric);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(gap::large, 10, gap::medium, 10);
    row->setSpacing(14);
    row->addWidget(new IconBadge({ .icon = documents_page::rubricIcon(rubric),
        .domain = domainOf(u"document"),
        .size = 40 }));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = plainLabel(rubric, TextStyle::labelLarge, this);
    name->setObjectName(u"rubricName"_s);
    texts->addWidget(name);
    // Kept as a member because setCount rewrites this text without building the row again.
    _count = plainLabel(documents_page::countText(count), TextStyle::bodySmall, this);
    _count->setObjectName(u"rubricCount"_s);
    texts->addWidget(_count);
    row->addLayout(texts, 1);
    // An unset `chosen` means the row opens a page. A value, even false, means it belongs to a
    // list with a selection, where no chevron is drawn.
    if (!chosen)
        row->addWidget(new Glyph(u"chevron_right"_s, &Palette::muted, 24, this));
    // Clicks must reach the row itself, not its labels and badge. findChildren sees just the
    // widgets that exist by now, so a child added to the row has to be created above this loop.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RubricRow::setCount(qsizetype count)
{
    _count->setText(documents_page::countText(count));
}

void RubricRow::paintEvent(QPaintEvent *event)
{
    // Unset and false both leave the row without a highlight.
    if (_chosen.value_or(false)) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(currentPalette().selected));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
    // Painted after the highlight, so that whatever the base class draws lies over it and is not
    // covered.
    TapRow::paintEvent(event);
}

// --- RubricDocuments -------------------------------------------------------------------------

namespace {

// The rubric's categories present among its documents, in the rubric's order.
QStringList presentCategories(const RubricDocuments::Fields &fields)
{
    // Stays empty for a rubric the vocabulary doesn't know, which then gets no chips.
    QStringList all;
    for (const Rubric &known : rubrics()) {
        if (known.name == fields.rubric)
            all = known.categories;
    }
    QSet<QString> present;
    for (const EntityPtr &document : std::as_const(fields.documents))
        present.insert(document->text("category"));
    QStringList categories;
    // Walking the rubric's own order, not the set's, makes the result repeatable, which refill
    // needs to compare it. With categories A, B, C and documents in C, A, C, the result is A, C. A
    // category foreign to the rubric gets no chip, and its documents show under "Tous".
    for (const QString &category : std::as_const(all)) {
        if (present.contains(category))
            categories.append(category);
    }
    return categories;
}

// The rows of the documents the filter keeps: the important papers under their holders.
QList<HeadedRow> rubricRows(const RecordSource &source, const RubricDocuments::Fields &fields)
{
    QList<EntityPtr> shown;
    for (const EntityPtr &document : std::as_const(fields.documents)) {
        if (!fields.filter || document->text("category") == *fields.filter)
            shown.append(document);
    }
    QList<HeadedRow> rows;
    if (fields.rubric == u"Papiers importants"_s) {
        for (const auto &[holder, papers] : documents_page::byHolder(source, shown)) {
            // A row with a heading and no record opens the group; the papers after it repeat the
            // same heading.
            rows.append({ .heading = holder });
            for (const EntityPtr &paper : papers)
                rows.append({ .heading = holder, .record = paper });
        }
    } else {
        for (const EntityPtr &document : std::as_const(shown))
            rows.append({ .record = document });
    }
    return rows;
}

} // namespace

RubricDocuments::RubricDocuments(const OrvoController &controller, Fields fields, QWidget *parent)
    : QWidget(parent)
    , _rubric(fields.rubric)
    , _filter(fields.filter)
{
    setObjectName(u"rubricDocuments"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap::small);
    const QString rubric = fields.rubric;
    // This branch returns with `_list` still null, which refill takes as a sign that the hint must
    // give way to a newly built view.
    if (fields.documents.isEmpty()) {
        const bool papers = rubric == u"Papiers importants"_s;
        auto *card = new QFrame(this);
        card->setProperty("card", true);
        auto *inside = new QVBoxLayout(card);
        inside->setContentsMargins(gap::large, gap::tiny, gap::large, gap::tiny);
        inside->addWidget(new EmptyHint(
            papers ? u"Carte d’identité, passeport, livret de famille, carte Vitale, avis "
                     u"d’imposition… Rangés ici, ils restent privés et disponibles hors connexion, "
                     u"et leur fin de validité vous est rappelée."_s
                   : u"Aucun document dans cette rubrique."_s,
            papers ? u"Ajouter un papier"_s : u"Importer un document"_s,
            [this, rubric] { Q_EMIT importRequested(rubric); }, card));
        column->addWidget(card);
        return;
    }

    _categories = presentCategories(fields);
    const std::optional<QString> filter = fields.filter;
    // A single category would filter nothing that "Tous" doesn't already show.
    if (_categories.size() >= 2) {
        _chips = new ChipRow(this);
        _chips->setObjectName(u"categoryChips"_s);
        // "Tous" takes index 0, so a category's chip sits one place after its index in
        // `_categories`. An unset filter equals no category, which leaves "Tous" alone checked.
        QList<ChipItem> chipItems { { .text = u"Tous"_s, .checked = !filter } };
        for (const QString &category : std::as_const(_categories))
            chipItems.append({ .text = category, .checked = filter == category });
        _chips->setChips(chipItems);
        column->addWidget(_chips);
        // Undoes the shift: chip 0 clears the filter, chip 2 chooses `_categories` at 1.
        connect(_chips, &ChipRow::tapped, this, [this](int index) {
            Q_EMIT filterChosen(
                index == 0 ? std::nullopt : std::optional(_categories.value(index - 1)));
        });
    }
    auto *card = new QFrame(this);
    card->setProperty("card", true);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(0, gap::tiny, 0, gap::tiny);
    _list = new DocumentList(controller, false, card);
    _list->setRows(rubricRows(controller, fields), fields.today);
    inside->addWidget(_list);
    column->addWidget(card);
    connect(_list, &DocumentList::opened, this, &RubricDocuments::opened);
}

bool RubricDocuments::refill(const OrvoController &controller, const Fields &fields)
{
    // Just the rows can change in place. The checked chip was set for the old filter, the chips
    // for the old categories, and an empty rubric needs the hint, so a change in one of these
    // returns false before anything is touched.
    if (!_list || fields.rubric != _rubric || fields.filter != _filter || fields.documents.isEmpty()
        || presentCategories(fields) != _categories)
        return false;
    _list->setRows(rubricRows(controller, fields), fields.today);
    return true;
}

} // namespace toravel
