#pragma once

#include <QBoxLayout>

namespace toravel {

// A column or a row flush with its parent's edges, its widgets spaced by one of the `gap`
// tokens: the shape nearly every page and control starts from. Without a parent the layout
// is meant for `addLayout`.
QVBoxLayout *makeColumn(QWidget *parent, int spacing = 0);
QHBoxLayout *makeRow(QWidget *parent, int spacing = 0);

} // namespace toravel
