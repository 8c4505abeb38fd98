#include "core/controller/folded_search_text.h"

#include <algorithm>
#include <string_view>

namespace toravel {

namespace {

bool fitsOneByte(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

} // namespace

SearchWord::SearchWord(const QString &folded)
    : text(folded)
    , latin1(fitsOneByte(folded) ? folded.toLatin1() : QByteArray())
{
}

std::vector<SearchWord> searchWordsOf(const QStringList &folded)
{
    return std::vector<SearchWord>(folded.cbegin(), folded.cend());
}

FoldedSearchText::FoldedSearchText(QStringView folded)
    : FoldedSearchText(folded, fitsOneByte(folded) ? Width::OneByte : Width::Wide)
{
}

FoldedSearchText::FoldedSearchText(QStringView folded, Width width)
{
    Q_ASSERT((width == Width::OneByte) == fitsOneByte(folded));
    if (width == Width::OneByte)
        _latin1 = folded.toLatin1();
    else
        _wide = folded.toString();
}

bool FoldedSearchText::contains(const SearchWord &word, qsizetype length) const
{
    if (isWide()) {
        const QStringView text = length < 0 ? QStringView(_wide) : QStringView(_wide).first(length);
        return text.contains(word.text);
    }
    // A word with a character beyond one byte is in no text of one-byte characters; one-byte
    // characters stand for the same UTF-16 units, so finding the bytes is finding the text.
    if (word.latin1.isEmpty())
        return word.text.isEmpty();
    const std::string_view text(
        _latin1.constData(), std::size_t(length < 0 ? _latin1.size() : length));
    return text.find(std::string_view(word.latin1.constData(), std::size_t(word.latin1.size())))
        != std::string_view::npos;
}

QString FoldedSearchText::toString() const
{
    return isWide() ? _wide : QString::fromLatin1(_latin1);
}

} // namespace toravel
