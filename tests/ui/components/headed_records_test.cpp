#include "ui/components/headed_records.h"

#include "design.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

namespace toravel {
namespace {

using namespace Qt::StringLiterals;

EntityPtr headedRecord(const QString &id, const QString &kind, const char *title)
{
    return std::make_shared<const Entity>(
        id, kind, u"u1"_s, u"h1"_s, Json { { "title", title } }, u"household"_s);
}

// A list reading its records its own way: the subtitle names the day, counted as it is made;
// the mark is the title's length.
class HeadedRecordsTest : public ::testing::Test {
protected:
    HeadedRecordsModel model { {
        .subtitle =
            [this](const Entity &record, QDate today) {
                ++subtitlesMade;
                return record.text("title") + u" · "_s + today.toString(Qt::ISODate);
            },
        .mark = [](const Entity &record, QDate) { return QVariant(record.title().size()); },
        .subtitleTip = true,
    } };
    QAbstractItemModelTester tester { &model,
        QAbstractItemModelTester::FailureReportingMode::Fatal };
    int subtitlesMade = 0;
    const QDate day { 2025, 7, 10 };
};

TEST_F(HeadedRecordsTest, HeadingsAndRecordsSayWhatTheyAre)
{
    const EntityPtr oven = headedRecord(u"e1"_s, u"equipment"_s, "Four");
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
    EXPECT_TRUE(row.data(HeadedRecordsModel::HeadingRole).toString().isEmpty());
    EXPECT_EQ(row.data(HeadedRecordsModel::IdRole).toString(), u"e1"_s);
    EXPECT_EQ(row.data(HeadedRecordsModel::KindRole).toString(), u"equipment"_s);
    EXPECT_EQ(row.data(HeadedRecordsModel::IconRole).toString(), domainOf(u"equipment").icon)
        << "the kind's icon when the list names none";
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
    const int before = subtitlesMade;
    EXPECT_EQ(model.index(3).data(HeadedRecordsModel::SubtitleRole).toString(),
        u"Facture · 2025-07-10"_s);
    model.index(3).data(HeadedRecordsModel::SubtitleRole);
    model.index(3).data(Qt::ToolTipRole);
    EXPECT_EQ(subtitlesMade, before + 1);

    // The same rows on the next day are described again, on that day.
    model.setRows(rows, day.addDays(1));
    EXPECT_EQ(model.index(3).data(HeadedRecordsModel::SubtitleRole).toString(),
        u"Facture · 2025-07-11"_s);
    model.setRows({}, day);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(3).data(HeadedRecordsModel::SubtitleRole).isValid());
}

} // namespace
} // namespace toravel
