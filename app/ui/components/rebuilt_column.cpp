/*
 * Each rebuild fills a fresh widget with rows, then has replaceInPlace put it where the previous
 * one stood, null the first time.
 */
#include "ui/components/rebuilt_column.h"

#include "ui/components/layouts.h"

#include <QVBoxLayout>

namespace toravel {

RebuiltColumn::RebuiltColumn(int spacing, QWidget *parent)
    : QWidget(parent)
    , _column(makeColumn(this))
    , _spacing(spacing)
{
}

void RebuiltColumn::rebuild(const Builder &build)
{
    auto *rows = new QWidget(this);
    auto *column = makeColumn(rows, _spacing);
    build(*rows, *column);
    replaceInPlace(*_column, _rows, rows);
    _rows = rows;
}

} // namespace toravel
