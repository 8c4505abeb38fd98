#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace toravel {

// A coded value as stored in a record (a lower-case English key) and the French label shown for it.
struct Labelled {
    QString key;
    QString label;

    friend bool operator==(const Labelled &, const Labelled &) = default;
};

// The labels of one coded field, in the order the screens offer them.
class LabelTable {
public:
    LabelTable(std::initializer_list<Labelled> rows);

    const QList<Labelled> &rows() const { return _rows; }
    QStringList keys() const;
    QStringList labels() const;
    bool contains(const QString &key) const;
    // The label of a stored key; `fallback` for a key the table does not know (records from the
    // server are not validated, so an unknown key is a value like any other).
    QString label(const QString &key, const QString &fallback = {}) const;

    qsizetype size() const { return _rows.size(); }
    QList<Labelled>::const_iterator begin() const { return _rows.cbegin(); }
    QList<Labelled>::const_iterator end() const { return _rows.cend(); }

private:
    QList<Labelled> _rows;
};

// The French name of each kind of record.
const LabelTable &kindLabels();
// A panel module's "device": full names, then the short names of module tiles.
const LabelTable &deviceLabels();
const LabelTable &deviceShortLabels();
// A plumbing record's "point", in the order of the plumbing page's sections.
const LabelTable &pointLabels();
const LabelTable &plumbingPoints();
// A manifold's or point's "water"; validation accepts exactly these keys.
const LabelTable &waterLabels();
// A works project's "stage"; validation accepts exactly these keys.
const LabelTable &stageLabels();
// The care actions of a plant, the keys of its "care" map.
const LabelTable &careLabels();
// A record's information "status".
const LabelTable &statusLabels();

// The values stored as French names, in the order the forms offer them: a home's "type", a
// vehicle's "type", a pet's "species" and a person's "bloodType" (the negative groups written
// with the minus sign U+2212, never a hyphen).
const QStringList &homeTypes();
const QStringList &vehicleTypes();
const QStringList &petSpecies();
const QStringList &bloodTypes();
// A meter's "energy".
const LabelTable &energyLabels();
// The unit of a repeat rule ("repeatUnit") named in the plural: "jours", "semaines"…
const LabelTable &repeatUnitLabels();

// "janvier" to "décembre", month 1 first.
const QStringList &monthNames();
// The name of month 1 to 12; the empty text for any other number.
QString monthName(qint64 month);

// The rooms always offered after those a home already names.
const QStringList &defaultRooms();

struct RoomFixtures {
    QString room;
    QStringList fixtures;
};
// The fixtures usual in a few destination rooms, in lookup order.
const QList<RoomFixtures> &fixturesByRoom();

struct Rubric {
    QString name;
    QStringList categories;
};
// The document rubrics and their categories (the values of a document's "category").
const QList<Rubric> &rubrics();
// Every category of every rubric, in rubric order.
const QStringList &documentCategories();
// The categories whose documents belong to a person.
const QSet<QString> &personalCategories();

// The rooms named in a free text: cut at ",", ";", "/" or the word "et", each with a capital.
QStringList splitRooms(const QString &text);
// The names kept once each by their folded form (case and accents aside), the first written
// form winning.
QStringList distinctNames(const QStringList &names);
// The fixtures named in a free text: cut at "," or ";", case kept.
QStringList splitFixtures(const QString &text);
// The display form of a list of fixtures: "Lavabo, douche, WC".
QString joinFixtures(const QStringList &fixtures);
// The months named as runs ("novembre – février, juin"), from a care calendar's month list;
// numbers outside 1 to 12 are ignored.
QString monthRange(const std::vector<qint64> &months);

} // namespace toravel
