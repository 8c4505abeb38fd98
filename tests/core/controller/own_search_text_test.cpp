#include "core/controller/search.h"

#include <gtest/gtest.h>

using namespace toravel;
using namespace Qt::StringLiterals;

namespace {

// A record's own text is its title and values folded as the whole text would be, whatever
// bytes they hold: accents in runs of every length, characters beyond one byte, letters that
// fold to two, and invalid UTF-8.
TEST(OwnSearchText, FoldsTheValuesAsTheWholeTextFolds)
{
    struct Row {
        const char *behaviour;
        std::string title;
        std::string notes;
    };
    const Row rows[] = {
        { "accents alone and in runs", "Élève à NOËL", "ÀÉÎÕÜ çà et là" },
        { "beyond one byte", "L’œuvre Æsop", "prix 20 € 🎂 Straße" },
        { "a two-byte run beside a longer one", "é’è", "ß’" },
        { "a lead byte cut short", "caf\xC3", "\xC3(x\xC2" },
        { "a continuation byte alone", "a\x80z", "\xA9\xC3\xA9" },
        { "a two-byte lead before a three-byte one", "\xC3\xE2\x82\xAC", "\xE2\x82\xC3\xA9" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.behaviour);
        const Entity record(u"d1"_s, u"document"_s, u"u1"_s, u"h1"_s,
            Json { { "title", row.title }, { "notes", row.notes } }, u"household"_s);
        const QString title = fold(QString::fromUtf8(row.title));
        const OwnSearchTextPtr own = ownSearchText(record);
        EXPECT_EQ(own->text.toString(), title + u' ' + fold(QString::fromUtf8(row.notes)));
        EXPECT_EQ(own->titleLength, title.size());
    }
}

} // namespace
