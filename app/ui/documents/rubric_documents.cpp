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
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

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
    static const QHash<QString, QString> icons { { u"Papiers importants"_s, u"assignment_ind"_s },
        { u"Maison"_s, u"home"_s }, { u"Factures et garanties"_s, u"receipt"_s },
        { u"Véhicules"_s, u"directions_car"_s }, { u"Animaux"_s, u"pets"_s } };
    return icons.value(rubric, u"folder"_s);
}

QString countText(qsizetype count)
{
    if (count == 0)
        return u"Aucun document"_s;
    return u"%1 document%2"_s.arg(count).arg(count >= 2 ? u"s"_s : QString());
}

QList<EntityPtr> allDocuments(const RecordSource &source)
{
    QList<EntityPtr> documents = source.list(u"document"_s);
    std::stable_sort(documents.begin(), documents.end(),
        [](const EntityPtr &a, const EntityPtr &b) { return a->updatedAt() > b->updatedAt(); });
    return documents;
}

QHash<QString, QList<EntityPtr>> byRubric(
    const RecordSource &source, const QList<EntityPtr> &documents)
{
    QHash<QString, QList<EntityPtr>> filed;
    for (const EntityPtr &document : documents)
        filed[rubricOf(source, *document)].append(document);
    return filed;
}

QList<QPair<QString, QList<EntityPtr>>> byHolder(
    const RecordSource &source, const QList<EntityPtr> &papers)
{
    QStringList ranking;
    for (const QString &holder : holders(source))
        ranking.append(fold(holder));
    const QStringList categories = rubrics().front().categories;
    const auto rank = [&ranking](const Entity &paper) {
        const QString holder = paper.text("holder");
        if (holder.trimmed().isEmpty())
            return ranking.size() + 1;
        const qsizetype at = ranking.indexOf(fold(holder));
        return at < 0 ? ranking.size() : at;
    };
    QList<EntityPtr> sorted = papers;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const EntityPtr &a, const EntityPtr &b) {
        const auto rankA = rank(*a);
        const auto rankB = rank(*b);
        if (rankA != rankB)
            return rankA < rankB;
        const auto categoryA = categories.indexOf(a->text("category"));
        const auto categoryB = categories.indexOf(b->text("category"));
        if (categoryA != categoryB)
            return categoryA < categoryB;
        return titleText(*a) < titleText(*b);
    });
    QList<QPair<QString, QList<EntityPtr>>> groups;
    for (const EntityPtr &paper : std::as_const(sorted)) {
        const QString holder = paper->text("holder");
        const QString name = holder.trimmed().isEmpty() ? u"Pour tout le foyer"_s : holder;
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
    auto *counted = plainLabel(documents_page::countText(count), TextStyle::bodySmall, this);
    counted->setObjectName(u"rubricCount"_s);
    texts->addWidget(counted);
    row->addLayout(texts, 1);
    if (!chosen)
        row->addWidget(new Glyph(u"chevron_right"_s, &Palette::muted, 24, this));
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RubricRow::paintEvent(QPaintEvent *event)
{
    if (_chosen.value_or(false)) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(currentPalette().selected));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
    TapRow::paintEvent(event);
}

// --- RubricDocuments -------------------------------------------------------------------------

RubricDocuments::RubricDocuments(const OrvoController &controller, Fields fields, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"rubricDocuments"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap::small);
    const QString rubric = fields.rubric;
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

    QStringList all;
    for (const Rubric &known : rubrics()) {
        if (known.name == rubric)
            all = known.categories;
    }
    QSet<QString> present;
    for (const EntityPtr &document : std::as_const(fields.documents))
        present.insert(document->text("category"));
    for (const QString &category : std::as_const(all)) {
        if (present.contains(category))
            _categories.append(category);
    }
    const std::optional<QString> filter = fields.filter;
    if (_categories.size() >= 2) {
        _chips = new ChipRow(this);
        _chips->setObjectName(u"categoryChips"_s);
        QList<ChipItem> chipItems { { .text = u"Tous"_s, .checked = !filter } };
        for (const QString &category : std::as_const(_categories))
            chipItems.append({ .text = category, .checked = filter == category });
        _chips->setChips(chipItems);
        column->addWidget(_chips);
        connect(_chips, &ChipRow::tapped, this, [this](int index) {
            Q_EMIT filterChosen(
                index == 0 ? std::nullopt : std::optional(_categories.value(index - 1)));
        });
    }
    QList<EntityPtr> shown;
    for (const EntityPtr &document : std::as_const(fields.documents)) {
        if (!filter || document->text("category") == *filter)
            shown.append(document);
    }
    QList<HeadedRow> rows;
    if (rubric == u"Papiers importants"_s) {
        for (const auto &[holder, papers] : documents_page::byHolder(controller, shown)) {
            rows.append({ .heading = holder });
            for (const EntityPtr &paper : papers)
                rows.append({ .heading = holder, .record = paper });
        }
    } else {
        for (const EntityPtr &document : std::as_const(shown))
            rows.append({ .record = document });
    }
    auto *card = new QFrame(this);
    card->setProperty("card", true);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(0, gap::tiny, 0, gap::tiny);
    _list = new DocumentList(controller, false, card);
    _list->setRows(rows, fields.today);
    inside->addWidget(_list);
    column->addWidget(card);
    connect(_list, &DocumentList::opened, this, &RubricDocuments::opened);
}

} // namespace toravel
