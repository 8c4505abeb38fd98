#include "ui/components/layouts.h"

namespace toravel {

namespace {

template <typename Layout> Layout *flush(QWidget *parent, int spacing)
{
    auto *layout = new Layout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QVBoxLayout *makeColumn(QWidget *parent, int spacing)
{
    return flush<QVBoxLayout>(parent, spacing);
}

QHBoxLayout *makeRow(QWidget *parent, int spacing)
{
    return flush<QHBoxLayout>(parent, spacing);
}

} // namespace toravel
