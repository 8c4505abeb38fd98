#pragma once

#include <QBoxLayout>
#include <QWidgetList>

namespace toravel {

// A column or a row flush with its parent's edges, its widgets spaced by one of the `gap`
// tokens: the shape nearly every page and control starts from. Without a parent the layout
// is meant for `addLayout`.
QVBoxLayout *makeColumn(QWidget *parent, int spacing = 0);
QHBoxLayout *makeRow(QWidget *parent, int spacing = 0);

// Shows `fresh` where `current` stood in `line` (at its end without `current`), so that a part
// built again keeps its place; the keyboard focus moves to the control of the same object name
// in it. The old part goes.
void replaceInPlace(QBoxLayout &line, QWidget *current, QWidget *fresh);

// The height the widget takes at that width, by its layout's rule when it has one.
int heightAt(const QWidget &widget, int width);

// What Tab reaches in `widget`, itself included, in the window's order: a widget's children
// follow it in the chain.
QWidgetList tabReached(QWidget *widget);
// A widget given a parent joins the end of the window's Tab chain: puts what Tab reaches in
// `fresh` right after `above` instead, and gives the last of them (`above` when there is none).
QWidget *followInTabOrder(QWidget *above, QWidget *fresh);

} // namespace toravel
