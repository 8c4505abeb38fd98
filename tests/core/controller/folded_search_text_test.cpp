#include "core/controller/folded_search_text.h"

#include <gtest/gtest.h>

using namespace toravel;
using namespace Qt::StringLiterals;

namespace {

// The compact text finds a word exactly where the folded text in UTF-16 does, whether the text
// and the word fit in one byte a character or not, and gives the text back unchanged.
TEST(FoldedSearchText, FindsWhatTheTextHolds)
{
    struct Row {
        const char *behaviour;
        QString text;
        QString word;
        qsizetype length;
    };
    const Row rows[] = {
        { "ascii", u"lave-linge buanderie"_s, u"buanderie"_s, -1 },
        { "absent", u"lave-linge buanderie"_s, u"cuisine"_s, -1 },
        { "one byte beyond ascii", u"piece 20 m² ×2 µs"_s, u"m²"_s, -1 },
        { "wide word in one-byte text", u"prix 20 e"_s, u"20 €"_s, -1 },
        { "wide text", u"prix 20 € ttc"_s, u"20 €"_s, -1 },
        { "one-byte word in wide text", u"prix 20 € ttc"_s, u"ttc"_s, -1 },
        { "emoji", u"anniversaire 🎂 gateau"_s, u"🎂"_s, -1 },
        { "within the title", u"four cuisine maison"_s, u"cuisine"_s, 12 },
        { "past the title", u"four cuisine maison"_s, u"maison"_s, 12 },
        { "wide past the title", u"four € maison"_s, u"maison"_s, 6 },
        { "empty text", QString(), u"a"_s, -1 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.behaviour);
        const FoldedSearchText text(row.text);
        const QStringView plain
            = row.length < 0 ? QStringView(row.text) : QStringView(row.text).first(row.length);
        EXPECT_EQ(text.contains(SearchWord(row.word), row.length), plain.contains(row.word));
        EXPECT_EQ(text.toString(), row.text);
        EXPECT_EQ(text.size(), row.text.size());
    }
}

} // namespace
