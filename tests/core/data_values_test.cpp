#include "core/data_values.h"

#include <gtest/gtest.h>

using namespace toravel;
using namespace Qt::StringLiterals;

namespace {

Entity recordTitled(Json title, const QString &kind = u"equipment"_s)
{
    Json data = Json::object();
    if (!title.is_discarded())
        data["title"] = std::move(title);
    return Entity(u"e1"_s, kind, u"u1"_s, u"h1"_s, std::move(data), u"household"_s);
}

} // namespace

// What another device stored as a title, as the screens read it: never a failure.
TEST(TitleText, ReadsAnyTitleAsText)
{
    struct Case {
        const char *name;
        Json title;
        QString read;
    };
    const Case cases[] {
        { "text", "Chaudière", u"Chaudière"_s },
        { "absent", Json(Json::value_t::discarded), QString() },
        { "null", nullptr, QString() },
        { "number", 42.5, u"42.5"_s },
        { "integer", 7, u"7"_s },
        { "flag", true, u"true"_s },
        { "list", Json::array({ "a", 1 }), u"[a, 1]"_s },
        { "map", Json { { "fr", "Four" } }, u"{fr: Four}"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titleText(recordTitled(c.title)), c.read);
    }
}

// A title longer than any screen shows is cut, an ellipsis last, never inside a character
// written with two code units; one of the longest a user may write is whole.
TEST(TitleText, CutsWhatNoScreenShows)
{
    const QString written(180, u'a');
    EXPECT_EQ(titleText(recordTitled(written.toStdString())), written);
    const QString kept(titleTextLength, u'b');
    EXPECT_EQ(titleText(recordTitled(kept.toStdString())), kept);

    const QString huge = QString(1 << 20, u'x');
    const QString cut = titleText(recordTitled(huge.toStdString()));
    EXPECT_EQ(cut.size(), titleTextLength);
    EXPECT_EQ(cut, QString(titleTextLength - 1, u'x') + u'…');

    // A clef (two code units) straddling the cut is left out whole.
    const QString clef = QString(titleTextLength - 2, u'c') + u"\U0001D11E"_s + QString(5, u'd');
    EXPECT_EQ(
        titleText(recordTitled(clef.toStdString())), QString(titleTextLength - 2, u'c') + u'…');

    // A long list read as text is cut all the same.
    Json many = Json::array();
    for (int i = 0; i < 2000; ++i)
        many.push_back(i);
    EXPECT_EQ(titleText(recordTitled(many)).size(), titleTextLength);
}
