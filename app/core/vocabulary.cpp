/*
 * Holds the fixed vocabulary of the application, mostly keys paired with French labels, and the
 * text rules for rooms, fixtures and months. Each table is built on the first call of its
 * function, then shared by constant reference for the rest of the run. The order of the rows is
 * the order in which keys and labels are listed. The validation of records tests against several
 * of these tables, so removing or renaming an entry there makes stored records that use it fail.
 * The text functions split typed lists into trimmed names and put names or month numbers back into
 * readable text.
 */
#include "core/vocabulary.h"

#include "core/entity.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel {

LabelTable::LabelTable(std::initializer_list<Labelled> rows)
    : _rows(rows)
{
}

// Follows the order of the rows, as labels does, so the same index in both lists refers to the
// same row.
QStringList LabelTable::keys() const
{
    QStringList keys;
    keys.reserve(_rows.size());
    for (const Labelled &row : _rows)
        keys.append(row.key);
    return keys;
}

QStringList LabelTable::labels() const
{
    QStringList labels;
    labels.reserve(_rows.size());
    for (const Labelled &row : _rows)
        labels.append(row.label);
    return labels;
}

// An exact, case-sensitive match on the key, found by going through the rows. The tables are short
// enough for that, and a hash would lose their order.
bool LabelTable::contains(const QString &key) const
{
    return std::any_of(
        _rows.cbegin(), _rows.cend(), [&key](const Labelled &row) { return row.key == key; });
}

// The first row with the key wins. An unknown key gives the fallback unchanged, so the caller
// decides what is shown for a value outside the table.
QString LabelTable::label(const QString &key, const QString &fallback) const
{
    for (const Labelled &row : _rows) {
        if (row.key == key)
            return row.label;
    }
    return fallback;
}

const LabelTable &kindLabels()
{
    static const LabelTable table {
        { u"household"_s, u"Foyer"_s },
        { u"home"_s, u"Maison"_s },
        { u"vehicle"_s, u"Véhicule"_s },
        { u"equipment"_s, u"Équipement"_s },
        { u"circuit"_s, u"Module du tableau"_s },
        { u"panel"_s, u"Tableau électrique"_s },
        { u"plumbing"_s, u"Point de plomberie"_s },
        { u"plant"_s, u"Plante"_s },
        { u"intervention"_s, u"Intervention"_s },
        { u"task"_s, u"Rappel"_s },
        { u"event"_s, u"Événement"_s },
        { u"document"_s, u"Document"_s },
        { u"project"_s, u"Travaux"_s },
        { u"pet"_s, u"Animal"_s },
        { u"meter"_s, u"Compteur"_s },
        { u"person"_s, u"Personne"_s },
        { u"note"_s, u"Note"_s },
    };
    return table;
}

const LabelTable &deviceLabels()
{
    static const LabelTable table {
        { u"breaker"_s, u"Disjoncteur"_s },
        { u"rcd"_s, u"Interrupteur différentiel"_s },
        { u"rcbo"_s, u"Disjoncteur différentiel"_s },
        { u"main"_s, u"Interrupteur général"_s },
        { u"contactor"_s, u"Contacteur heures creuses"_s },
        { u"relay"_s, u"Télérupteur / minuterie"_s },
        { u"surge"_s, u"Parafoudre"_s },
        { u"socket"_s, u"Prise modulaire"_s },
        { u"other"_s, u"Autre module"_s },
    };
    return table;
}

// Carries the same nine keys as deviceLabels, with shorter names. A device added to one table must
// be added to the other, or its lookup there ends in the fallback.
const LabelTable &deviceShortLabels()
{
    static const LabelTable table {
        { u"breaker"_s, u"Disjoncteur"_s },
        { u"rcd"_s, u"Différentiel"_s },
        { u"rcbo"_s, u"Disj. diff."_s },
        { u"main"_s, u"Général"_s },
        { u"contactor"_s, u"Contacteur"_s },
        { u"relay"_s, u"Télérupteur"_s },
        { u"surge"_s, u"Parafoudre"_s },
        { u"socket"_s, u"Prise"_s },
        { u"other"_s, u"Module"_s },
    };
    return table;
}

const LabelTable &pointLabels()
{
    static const LabelTable table {
        { u"main_valve"_s, u"Vanne d’arrêt générale"_s },
        { u"manifold"_s, u"Nourrice"_s },
        { u"valve"_s, u"Robinet d’arrêt"_s },
        { u"water_heater"_s, u"Chauffe-eau"_s },
        { u"treatment"_s, u"Adoucisseur / filtre"_s },
        { u"outdoor"_s, u"Robinet extérieur"_s },
        { u"purge"_s, u"Purge / vidange"_s },
        { u"drain"_s, u"Évacuation / regard"_s },
        { u"pump"_s, u"Pompe / surpresseur"_s },
        { u"other"_s, u"Autre point"_s },
    };
    return table;
}

// The plumbing page orders its sections by the same table: one list, two names.
const LabelTable &plumbingPoints()
{
    return pointLabels();
}

// A record's "water" must be one of these keys when it is present.
const LabelTable &waterLabels()
{
    static const LabelTable table {
        { u"cold"_s, u"Eau froide"_s },
        { u"hot"_s, u"Eau chaude"_s },
    };
    return table;
}

// The validation accepts only these keys as the stage of a record. The rows run from the first
// idea to the finished work, and keys and labels keep that order.
const LabelTable &stageLabels()
{
    static const LabelTable table {
        { u"idea"_s, u"À l’étude"_s },
        { u"quote"_s, u"Devis demandés"_s },
        { u"planned"_s, u"Planifié"_s },
        { u"ongoing"_s, u"En cours"_s },
        { u"done"_s, u"Terminé"_s },
    };
    return table;
}

const LabelTable &careLabels()
{
    static const LabelTable table {
        { u"prune"_s, u"Taille"_s },
        { u"water"_s, u"Arrosage"_s },
        { u"feed"_s, u"Engrais"_s },
        { u"treat"_s, u"Traitement"_s },
        { u"repot"_s, u"Rempotage"_s },
        { u"harvest"_s, u"Récolte"_s },
    };
    return table;
}

const LabelTable &statusLabels()
{
    static const LabelTable table {
        { u"ok"_s, u"Renseigné"_s },
        { u"check"_s, u"À vérifier"_s },
    };
    return table;
}

const QStringList &homeTypes()
{
    static const QStringList types {
        u"Maison"_s,
        u"Appartement"_s,
        u"Résidence secondaire"_s,
        u"Location"_s,
        u"Autre"_s,
    };
    return types;
}

// There is no separate key: the French text is itself the value that a vehicle record stores.
// Rewording an entry would therefore make existing vehicles fail validation, whereas a label in a
// LabelTable can be reworded freely.
const QStringList &vehicleTypes()
{
    static const QStringList types {
        u"Voiture"_s,
        u"Moto"_s,
        u"Scooter"_s,
        u"Utilitaire"_s,
        u"Camping-car"_s,
        u"Vélo"_s,
        u"Autre"_s,
    };
    return types;
}

// The text is the stored value here too, and a pet record must match one of these exactly, accents
// and capitals included.
const QStringList &petSpecies()
{
    static const QStringList species {
        u"Chien"_s,
        u"Chat"_s,
        u"Lapin"_s,
        u"Rongeur"_s,
        u"Oiseau"_s,
        u"Poisson"_s,
        u"Reptile"_s,
        u"Cheval"_s,
        u"Autre"_s,
    };
    return species;
}

// The negative groups use the minus sign U+2212, not the hyphen of the keyboard. The comparison is
// exact, so "A-" typed with a hyphen is not in the list.
const QStringList &bloodTypes()
{
    static const QStringList types {
        u"A+"_s,
        u"A\u2212"_s,
        u"B+"_s,
        u"B\u2212"_s,
        u"AB+"_s,
        u"AB\u2212"_s,
        u"O+"_s,
        u"O\u2212"_s,
    };
    return types;
}

// A meter record must hold one of these keys as its energy.
const LabelTable &energyLabels()
{
    static const LabelTable table {
        { u"water"_s, u"Eau"_s },
        { u"electricity"_s, u"Électricité"_s },
        { u"gas"_s, u"Gaz"_s },
        { u"other"_s, u"Autre"_s },
    };
    return table;
}

const LabelTable &repeatUnitLabels()
{
    static const LabelTable table {
        { u"day"_s, u"jours"_s },
        { u"week"_s, u"semaines"_s },
        { u"month"_s, u"mois"_s },
        { u"year"_s, u"ans"_s },
    };
    return table;
}

// The position gives the number of the month, less one, and monthName relies on all twelve being
// there in order.
const QStringList &monthNames()
{
    static const QStringList names {
        u"janvier"_s,
        u"février"_s,
        u"mars"_s,
        u"avril"_s,
        u"mai"_s,
        u"juin"_s,
        u"juillet"_s,
        u"août"_s,
        u"septembre"_s,
        u"octobre"_s,
        u"novembre"_s,
        u"décembre"_s,
    };
    return names;
}

QString monthName(qint64 month)
{
    // Months count from 1 and the list from 0, so 3 reads index 2, "mars". The range is tested
    // first because at() must not be called outside the list; a number outside the year gives an
    // empty text.
    if (month < 1 || month > 12)
        return {};
    return monthNames().at(month - 1);
}

const QStringList &defaultRooms()
{
    static const QStringList rooms {
        u"Cuisine"_s,
        u"Salon"_s,
        u"Salle à manger"_s,
        u"Entrée"_s,
        u"Couloir"_s,
        u"Chambre"_s,
        u"Chambres"_s,
        u"Salle de bain"_s,
        u"Salle d’eau"_s,
        u"WC"_s,
        u"Bureau"_s,
        u"Buanderie"_s,
        u"Cellier"_s,
        u"Garage"_s,
        u"Cave"_s,
        u"Combles"_s,
        u"Extérieur"_s,
        u"Jardin"_s,
        u"Terrasse"_s,
    };
    return rooms;
}

// The room names are spelled as in defaultRooms, down to the curved apostrophe of "Salle d’eau",
// and must stay so for an exact match between the two. "Chauffe-eau" is the one entry that is not
// among those rooms.
const QList<RoomFixtures> &fixturesByRoom()
{
    static const QList<RoomFixtures> table {
        { u"Salle de bain"_s, { u"Douche"_s, u"Baignoire"_s, u"Vasques"_s, u"Lavabo"_s, u"WC"_s } },
        { u"Salle d’eau"_s, { u"Douche"_s, u"Vasque"_s, u"Lavabo"_s, u"WC"_s } },
        { u"Cuisine"_s, { u"Évier"_s, u"Lave-vaisselle"_s, u"Réfrigérateur"_s } },
        { u"WC"_s, { u"WC"_s, u"Lave-mains"_s } },
        { u"Buanderie"_s, { u"Lave-linge"_s, u"Évier"_s, u"Bac à laver"_s } },
        { u"Garage"_s, { u"Robinet"_s, u"Lave-linge"_s } },
        { u"Extérieur"_s, { u"Robinet extérieur"_s, u"Arrosage"_s } },
        { u"Chauffe-eau"_s, { u"Arrivée du ballon"_s } },
    };
    return table;
}

// The first entry has a special role: personalCategories takes its categories as the personal
// ones. Putting another rubric in front would change which documents count as personal.
const QList<Rubric> &rubrics()
{
    static const QList<Rubric> table {
        { u"Papiers importants"_s,
            { u"Identité"_s, u"État civil et famille"_s, u"Santé"_s, u"Impôts"_s,
                u"Assurances"_s } },
        { u"Maison"_s, { u"Maison"_s, u"Tableau électrique"_s, u"Plomberie"_s, u"Travaux"_s } },
        { u"Factures et garanties"_s, { u"Factures"_s, u"Garanties et notices"_s } },
        { u"Véhicules"_s, { u"Véhicule"_s } },
        { u"Animaux"_s, { u"Animaux"_s } },
        { u"Autre"_s, { u"Autre"_s } },
    };
    return table;
}

// Lays the categories of all rubrics end to end, in rubric order. It is derived from rubrics
// rather than written out, so a category added there appears here too.
const QStringList &documentCategories()
{
    static const QStringList categories = [] {
        QStringList all;
        for (const Rubric &rubric : rubrics())
            all.append(rubric.categories);
        return all;
    }();
    return categories;
}

const QSet<QString> &personalCategories()
{
    static const QSet<QString> categories = [] {
        // A reference is enough, as the table it points into lives as long as the program. Only
        // the position of the rubric is used, not its name.
        const QStringList &personal = rubrics().constFirst().categories;
        return QSet<QString>(personal.cbegin(), personal.cend());
    }();
    return categories;
}

namespace {

// The first UTF-16 unit alone changes case: a full mapping could lengthen the text ("ß").
QString withFirstUpper(QString text)
{
    // An empty text has no first character to read, so it is returned as it is.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

QString withFirstLower(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

// Pieces that are empty once trimmed are dropped, so a doubled or trailing separator leaves no
// blank name: "Douche,,WC," gives "Douche" and "WC".
QStringList trimmedParts(const QString &text, const QRegularExpression &separator)
{
    QStringList parts;
    const QStringList pieces = text.split(separator);
    for (const QString &piece : pieces) {
        const QString part = piece.trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts;
}

} // namespace

// Splits on commas, semicolons, slashes and the separate word "et", then capitalises each name:
// "cuisine et salon/garage" gives "Cuisine", "Salon" and "Garage". Repeated rooms are kept.
QStringList splitRooms(const QString &text)
{
    // Word boundaries are taken on ASCII word characters (PCRE's default without Unicode
    // properties), and the match is case-sensitive: "Cabinet" and "Cuisine ET salon" stay whole.
    static const QRegularExpression separator(u"\\s*(?:,|;|/|\\bet\\b)\\s*"_s);
    // Most loads name no room: no need to run the expression over nothing.
    if (text.isEmpty())
        return {};
    QStringList rooms = trimmedParts(text, separator);
    for (QString &room : rooms)
        room = withFirstUpper(room);
    return rooms;
}

// Keeps the first spelling of each name, in the order given. Names are compared by their folded
// form but returned as written.
QStringList distinctNames(const QStringList &names)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &name : names) {
        const QString key = fold(name);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(name);
    }
    return kept;
}

// Splits on commas and semicolons only, unlike splitRooms, and leaves the case alone: "Douche et
// WC, Lavabo" gives "Douche et WC" and "Lavabo".
QStringList splitFixtures(const QString &text)
{
    static const QRegularExpression separator(u"\\s*[,;]\\s*"_s);
    return trimmedParts(text, separator);
}

// Writes the names as one phrase, where only the first keeps its capital: "Douche", "Lavabo" and
// "WC" become "Douche, lavabo, WC". No names give an empty text.
QString joinFixtures(const QStringList &fixtures)
{
    QStringList shown;
    shown.reserve(fixtures.size());
    for (qsizetype i = 0; i < fixtures.size(); ++i) {
        const QString &fixture = fixtures.at(i);
        // A name already in capitals ("WC") or without letters keeps its form.
        if (i == 0 || fixture == fixture.toUpper())
            shown.append(fixture);
        else
            shown.append(withFirstLower(fixture));
    }
    return shown.join(u", "_s);
}

// Names the months of a list, with consecutive ones joined as a range. For 12, 1, 2, 11, 2 and 14,
// the 14 and the second 2 are dropped, leaving the runs 1 to 2 and 11 to 12, which join over the
// new year as "novembre – février".
QString monthRange(const std::vector<qint64> &months)
{
    // Care months come from records the server does not validate: numbers outside the year
    // are dropped, and a month given twice is named once.
    std::vector<int> sorted;
    for (qint64 month : months) {
        // The range is tested before the cast, so a number too large for an int is never narrowed
        // into a valid month.
        if (month >= 1 && month <= 12)
            sorted.push_back(int(month));
    }
    std::sort(sorted.begin(), sorted.end());
    // unique removes only neighbours that are equal, so it needs the sort above. The run search
    // needs both, since a repeated month would not be one more than the last and would start a new
    // run.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.empty())
        return {};

    struct Run {
        int first;
        int last;
    };
    QList<Run> runs;
    for (int month : sorted) {
        // A month that follows the last one extends the current run, and any other opens a run of
        // its own. For 3, 4 and 6 this gives 3 to 4, then 6 alone.
        if (!runs.isEmpty() && month == runs.last().last + 1)
            runs.last().last = month;
        else
            runs.append({ month, month });
    }
    // A period over the new year (November to February) reads as one run.
    if (runs.size() >= 2 && runs.first().first == 1 && runs.last().last == 12) {
        // The first run takes the start of the last, so its first month is now later than its
        // last. At least two runs are needed: a full year is a single run from 1 to 12, and
        // removing it would leave nothing. The joined run stays in front, so 1, 2, 6, 11 and 12
        // read "novembre – février, juin".
        runs.first().first = runs.last().first;
        runs.removeLast();
    }

    QStringList names;
    for (const Run &run : runs) {
        // A month alone is named once. Two neighbouring months already make a range, as in "mars –
        // avril".
        if (run.first == run.last)
            names.append(monthName(run.first));
        else
            names.append(monthName(run.first) + u" – "_s + monthName(run.last));
    }
    return names.join(u", "_s);
}

} // namespace toravel
