#pragma once

#include "core/entity.h"
#include "core/family.h"
#include "data/orvo_controller.h"
#include "ui/components/page_section.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>

QT_BEGIN_NAMESPACE
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class SectionCard;
class Slices;

namespace measures {

// 112, 18,5: a measure in French, one decimal at most.
QString decimal(double value);
// "en 2 ans", "en 3 mois", "en 10 jours": the time between two measures.
QString span(QDate from, QDate to);
// "104 cm · 17 kg".
QString lineOf(const Measure &measure);
// "+4 cm en 2 ans, −1 kg en 2 ans": the change of the measure at `index` (oldest first) since
// the previous one of each quantity; empty when there is none.
QString evolutionOf(const QList<Measure> &measures, qsizetype index);

// A height and a weight as typed in the dialog.
struct Typed {
    std::optional<double> height;
    std::optional<double> weight;
};
// What the two fields give, or none while they may not be saved: at least one value, a height
// above 0 and up to 300, a weight above 0 and up to 500, and nothing typed that does not read.
std::optional<Typed> typedMeasure(const QString &height, const QString &weight);

// Appends the measure to the person as stored now, so that a change synced while the dialog
// was open stays; a person deleted meanwhile is refused.
QCoro::Task<> addTo(RecordSource &source, QString personId, Json measure);
// Asks for a height and a weight of today (or of a day chosen) and notes them.
QCoro::Task<> addMeasure(PagePart from, EntityPtr person);

} // namespace measures

// The "Taille et poids" card of a person: the measures, newest first, each with its change;
// each refresh shows the person as stored then.
class MeasuresSection : public QWidget, public PageSection {
    Q_OBJECT
public:
    // The rows built at first, and then as the user scrolls to them.
    static constexpr qsizetype measuresAtOnce = 100;

    MeasuresSection(PageContext context, QString personId, QWidget *parent = nullptr);

    void refresh() override;
    SectionCard *card() const;

private:
    void remove(const Measure &measure);

    QString _personId;
    EntityPtr _person; // as shown
    QVBoxLayout *_column;
    // A person from another device may hold thousands of measures.
    Slices *_slices;
};

} // namespace toravel
