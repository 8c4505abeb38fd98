/*
 * Keeps the built sections by slot and rebuilds one when its key differs from the stored key. A
 * rebuild deletes the old widget, calls the builder, inserts the result in the layout, then
 * restores the Tab order and visibility.
 */
#include "ui/components/section_column.h"

#include "ui/components/layouts.h"

#include <QVBoxLayout>

namespace toravel {

SectionKey &SectionKey::add(const EntityPtr &record)
{
    return add(static_cast<const void *>(record.get()));
}

SectionKey &SectionKey::add(const QList<EntityPtr> &records)
{
    // The count keeps neighbouring lists apart: [a, b] then [c] adds "2", "1", while [a] then [b,
    // c] adds "1", "2" for the same identities.
    add(qint64(records.size()));
    for (const EntityPtr &record : records)
        add(record);
    return *this;
}

SectionKey &SectionKey::add(const void *identity)
{
    _identities.append(identity);
    return *this;
}

SectionKey &SectionKey::add(const QString &value)
{
    _values.append(value);
    return *this;
}

SectionKey &SectionKey::add(qint64 value)
{
    return add(QString::number(value));
}

SectionColumn::SectionColumn(QWidget *content)
    : _content(content)
{
}

QWidget *SectionColumn::at(int slot) const
{
    return slot >= 0 && size_t(slot) < _sections.size() ? _sections.at(size_t(slot)).widget
                                                        : nullptr;
}

bool SectionColumn::place(int slot, const SectionKey &key, const std::function<QWidget *()> &build,
    Qt::Alignment alignment)
{
    if (!_content || slot < 0)
        return false;
    if (_sections.size() <= size_t(slot))
        _sections.resize(size_t(slot) + 1);
    Section &section = _sections.at(size_t(slot));
    // An empty key equals that of a fresh slot; `built` tells them apart.
    if (section.built && section.key == key)
        return false;
    auto *column = qobject_cast<QVBoxLayout *>(_content->layout());
    if (!column)
        return false;
    delete section.widget;
    section.key = key;
    // Set even when `build` makes nothing, so an empty section is not tried again until its key
    // changes.
    section.built = true;
    section.widget = build();
    if (!section.widget)
        return true;
    // Slots without a widget take no place in the layout: with widgets at slots 0 and 2 but not 1,
    // slot 3 goes in at index 2.
    int index = 0;
    QWidget *above = nullptr; // the last widget Tab reaches in the sections above
    for (int before = 0; before < slot; ++before) {
        if (QWidget *shown = _sections.at(size_t(before)).widget) {
            ++index;
            if (const QWidgetList reached = tabReached(shown); !reached.isEmpty())
                above = reached.last();
        }
    }
    column->insertWidget(index, section.widget, 0, alignment);
    // Tab reaches the section built again where it stands, after the sections above it.
    followInTabOrder(above, section.widget);
    // At once rather than on the next turn: the page is painted whole as it stands now.
    if (_content->isVisible())
        section.widget->show();
    return true;
}

} // namespace toravel
