/*
 * Checks a list model that shows records under headings, both for what each row answers by role
 * and for what the model tells a view when its rows are given again. A fixture hands the model
 * callbacks that build a subtitle and a mark from a record, and counts how often the subtitle one
 * runs, so the tests can tell a fresh reading from a kept one. Rows go in through setRows with a
 * day, are read back through the roles, and signal spies record which rows are announced as
 * changed, removed or inserted. A Qt model tester listens throughout, so its own reads may add to
 * the subtitle count.
 */
#include "ui/components/headed_records.h"

#include "design.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;

// Only the id, the kind and the title vary, so two records made with the same id stand for one
// record before and after a change. The entity is const once shared: a changed title needs a new
// record.
EntityPtr headedRecord(const QString &id, const QString &kind, const char *title)
{
    return std::make_shared<const Entity>(
        id, kind, u"u1"_s, u"h1"_s, Json { { "title", title } }, u"household"_s);
}

// A list reading its records its own way: the subtitle names the day, counted as it is made;
// the mark is the title's length.
class HeadedRecordsTest : public ::testing::Test {
protected:
    // The subtitle callback writes to subtitlesMade through the captured fixture, although that
    // field is initialised after the model. This holds because rows are given only in the test
    // bodies, once the whole fixture exists.
    HeadedRecordsModel model { {
        .subtitle =
            [this](const Entity &record, QDate today) {
                ++subtitlesMade;
                return record.text("title") + u" · "_s + today.toString(Qt::ISODate);
            },
        .mark = [](const Entity &record, QDate) { return QVariant(record.title().size()); },
        .subtitleTip = true,
    } };
    // Declared after the model so that it is destroyed first. In Fatal mode a broken model rule,
    // such as a row count that disagrees with the signals, aborts the run instead of failing one
    // expectation.
    QAbstractItemModelTester tester { &model,
        QAbstractItemModelTester::FailureReportingMode::Fatal };
    int subtitlesMade = 0;
    const QDate day { 2025, 7, 10 };
};

TEST_F(HeadedRecordsTest, HeadingsAndRecordsSayWhatTheyAre)
{
    const EntityPtr oven = headedRecord(u"e1"_s, u"equipment"_s, "Four");
    // A row without a record is a heading; a row with one may also name the heading it stands
    // under, as the second does here.
    model.setRows({ { .heading = u"Cuisine"_s },
                      { .heading = u"Cuisine"_s, .record = oven, .first = true, .last = true } },
        day);
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex heading = model.index(0);
    EXPECT_EQ(heading.data(HeadedRecordsModel::HeadingRole).toString(), u"Cuisine"_s);
    EXPECT_EQ(heading.data(Qt::AccessibleTextRole).toString(), u"Cuisine"_s);
    EXPECT_TRUE(heading.data(HeadedRecordsModel::IdRole).toString().isEmpty())
        << "a heading opens nothing";
    EXPECT_FALSE(heading.data(HeadedRecordsModel::MarkRole).isValid());

    const QModelIndex row = model.index(1);
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), u"Four"_s);
    // The row was given "Cuisine" too, but answers no heading: a non-empty HeadingRole is what
    // marks a heading row.
    EXPECT_TRUE(row.data(HeadedRecordsModel::HeadingRole).toString().isEmpty());
    EXPECT_EQ(row.data(HeadedRecordsModel::IdRole).toString(), u"e1"_s);
    EXPECT_EQ(row.data(HeadedRecordsModel::KindRole).toString(), u"equipment"_s);
    EXPECT_EQ(row.data(HeadedRecordsModel::IconRole).toString(), domainOf(u"equipment").icon)
        << "the kind's icon when the list names none";
    // "Four" has four letters, and the mark callback returns the title's length.
    EXPECT_EQ(row.data(HeadedRecordsModel::MarkRole).toInt(), 4);
    EXPECT_TRUE(row.data(HeadedRecordsModel::FirstRole).toBool());
    EXPECT_TRUE(row.data(HeadedRecordsModel::LastRole).toBool());
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), u"Four · 2025-07-10"_s);
}

TEST_F(HeadedRecordsTest, ASubtitleIsMadeOnceWhenFirstShownAndAgainForNewRows)
{
    QList<HeadedRow> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append({ .record = headedRecord(QString::number(i), u"document"_s, "Facture") });
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setRows(rows, day);
    EXPECT_EQ(resets.size(), 1);
    // The tester reads the first row; the others wait until they show.
    EXPECT_LE(subtitlesMade, 1) << "a thousand rows are not described at once";
    // Taken after setRows because the tester may already have caused one subtitle; only the
    // difference from here on counts.
    const int before = subtitlesMade;
    EXPECT_EQ(model.index(3).data(HeadedRecordsModel::SubtitleRole).toString(),
        u"Facture · 2025-07-10"_s);
    model.index(3).data(HeadedRecordsModel::SubtitleRole);
    // The tooltip is built on the same subtitle, so this read must reuse the text already made:
    // three reads of row 3 add one to the count.
    model.index(3).data(Qt::ToolTipRole);
    EXPECT_EQ(subtitlesMade, before + 1);

    // The same rows on the next day are described again, on that day.
    model.setRows(rows, day.addDays(1));
    EXPECT_EQ(model.index(3).data(HeadedRecordsModel::SubtitleRole).toString(),
        u"Facture · 2025-07-11"_s);
    model.setRows({}, day);
    EXPECT_EQ(model.rowCount(), 0);
    // Row 3 no longer exists, so index(3) is invalid and its data is an empty QVariant, not the
    // text kept from before.
    EXPECT_FALSE(model.index(3).data(HeadedRecordsModel::SubtitleRole).isValid());
}

// What a view is told when the rows are given again on the same day: the rows kept at either
// end stay, those between are replaced, and a kept row is announced only when it reads
// differently.
TEST_F(HeadedRecordsTest, RowsGivenAgainTellOnlyWhatChanged)
{
    const EntityPtr a = headedRecord(u"a"_s, u"document"_s, "A");
    const EntityPtr b = headedRecord(u"b"_s, u"document"_s, "B");
    const EntityPtr c = headedRecord(u"c"_s, u"document"_s, "C");
    const EntityPtr d = headedRecord(u"d"_s, u"document"_s, "D");
    // Same id as b with another title: the row is recognised as kept, yet reads differently.
    const EntityPtr bSaved = headedRecord(u"b"_s, u"document"_s, "B modifié");
    const auto rowsOf = [](const QList<EntityPtr> &records) {
        QList<HeadedRow> rows { { .heading = u"Tout"_s } };
        for (const EntityPtr &record : records)
            rows.append({ .heading = u"Tout"_s, .record = record });
        return rows;
    };
    // Each case starts from a, b, c. The heading takes row 0, so they stand at rows 1, 2 and 3. An
    // empty list means that no such signal is expected.
    struct Case {
        const char *what;
        QList<EntityPtr> next;
        QList<int> changed; // rows announced as changed
        QList<int> removed, inserted; // first and last row of each
    };
    // In the move, the heading matches at the front and c at the end, so rows 1 to 2 between them
    // are removed and inserted again. In the addition, a and b match at the front and c at the
    // end, which leaves d alone to insert at row 3.
    const QList<Case> cases {
        { "one record saved", { a, bSaved, c }, { 2 }, {}, {} },
        { "one record added", { a, b, d, c }, {}, {}, { 3, 3 } },
        { "one record removed", { a, c }, {}, { 2, 2 }, {} },
        { "one record moved", { b, a, c }, {}, { 1, 2 }, { 1, 2 } },
        { "nothing changed", { a, b, c }, {}, {}, {} },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        model.setRows(rowsOf({ a, b, c }), day);
        // The spies start after the rows are put back to a, b, c, so they hear only the second
        // setRows.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
        model.setRows(rowsOf(test.next), day);
        EXPECT_EQ(resets.size(), 0);
        QList<int> changed;
        for (const QList<QVariant> &signal : std::as_const(changes)) {
            // One signal may cover several rows; spreading its range into single rows makes the
            // comparison independent of how the model groups them.
            for (int row = signal.at(0).value<QModelIndex>().row();
                 row <= signal.at(1).value<QModelIndex>().row(); ++row)
                changed.append(row);
        }
        EXPECT_EQ(changed, test.changed);
        // Argument 0 of these signals is the parent; 1 and 2 are the first and last row. Only the
        // first signal is read.
        const auto span = [](const QSignalSpy &spy) {
            return spy.isEmpty()
                ? QList<int>()
                : QList<int> { spy.front().at(1).toInt(), spy.front().at(2).toInt() };
        };
        EXPECT_EQ(span(removals), test.removed);
        EXPECT_EQ(span(insertions), test.inserted);
        ASSERT_EQ(model.rowCount(), test.next.size() + 1);
        for (int i = 0; i < test.next.size(); ++i)
            EXPECT_EQ(model.index(i + 1).data().toString(), test.next.at(i)->title());
    }
}

// A row shown reads again when the rows are given again (a record it names may have changed):
// announced when it reads differently; a row never shown is not read.
TEST_F(HeadedRecordsTest, AShownRowThatReadsDifferentlyIsAnnounced)
{
    // Captured by reference, it changes what the subtitle says while the records stay the very
    // same objects, so comparing records alone would miss the change.
    QString suffix = u"avant"_s;
    HeadedRecordsModel reading { {
        .subtitle = [&suffix](const Entity &record,
                        QDate) { return record.text("title") + u" · "_s + suffix; },
    } };
    QAbstractItemModelTester readingTester(
        &reading, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QList<HeadedRow> rows;
    for (int i = 0; i < 50; ++i)
        rows.append({ .record = headedRecord(QString::number(i), u"equipment"_s, "Four") });
    reading.setRows(rows, day);
    EXPECT_EQ(
        reading.index(4).data(HeadedRecordsModel::SubtitleRole).toString(), u"Four · avant"_s);
    QSignalSpy changes(&reading, &QAbstractItemModel::dataChanged);
    reading.setRows(rows, day);
    EXPECT_TRUE(changes.isEmpty()) << "nothing reads differently";
    suffix = u"après"_s;
    reading.setRows(rows, day);
    // Every subtitle would now read differently, but only row 4 had been read by the test, so it
    // alone is announced.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.front().at(0).value<QModelIndex>().row(), 4);
    EXPECT_EQ(changes.front().at(1).value<QModelIndex>().row(), 4);
    EXPECT_EQ(
        reading.index(4).data(HeadedRecordsModel::SubtitleRole).toString(), u"Four · après"_s);
    // Row 9 is read here for the first time, so it gets the new text without ever having been
    // announced.
    EXPECT_EQ(
        reading.index(9).data(HeadedRecordsModel::SubtitleRole).toString(), u"Four · après"_s);
}

} // namespace
} // namespace toravel
