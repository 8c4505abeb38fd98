#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace toravel {

// A folded word looked for in the kept texts, with its one-byte form when it has one.
struct SearchWord {
    explicit SearchWord(const QString &folded);

    QString text;
    // Empty when a character of the word does not fit in one byte: no one-byte text holds it.
    QByteArray latin1;
};
std::vector<SearchWord> searchWordsOf(const QStringList &folded);

// A folded search text as it is kept for every record: one byte a character when each fits
// (folding takes accents away, so nearly every text does), which halves what ten thousand texts
// hold and what a search reads; two bytes a character otherwise.
class FoldedSearchText {
public:
    FoldedSearchText() = default;
    explicit FoldedSearchText(QStringView folded);
    // Whether each character of a text fits in one byte, when its maker knows.
    enum class Width { OneByte, Wide };
    FoldedSearchText(QStringView folded, Width width);

    // True when the text holds the word; within its first `length` characters when given.
    bool contains(const SearchWord &word, qsizetype length = -1) const;
    QString toString() const;
    qsizetype size() const { return isWide() ? _wide.size() : _latin1.size(); }

private:
    bool isWide() const { return !_wide.isNull(); }

    QByteArray _latin1;
    // Null unless a character of the text does not fit in one byte.
    QString _wide;
};

} // namespace toravel
