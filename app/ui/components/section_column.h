#pragma once

#include "core/entity.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace toravel {

// What a section of a page was built from. Records are shared and never change once made, so
// the same pointer is the same record as it was: a section whose key is unchanged still shows
// what it would show built anew.
class SectionKey {
public:
    SectionKey &add(const EntityPtr &record);
    SectionKey &add(const QList<EntityPtr> &records);
    SectionKey &add(const void *identity);
    SectionKey &add(const QString &value);
    SectionKey &add(qint64 value);
    bool operator==(const SectionKey &other) const = default;

private:
    QList<const void *> _identities;
    QStringList _values;
};

// The sections of a page's content, one under the other in its column layout, each built again
// only when what it was built from changed: a save elsewhere leaves the others as they stand,
// scrolled, focused and painted.
class SectionColumn {
public:
    // `content` lays out its children in a QVBoxLayout; the sections go before anything it
    // holds that is not one (a stretch at its end).
    explicit SectionColumn(QWidget *content);

    QWidget *content() const { return _content; }
    // Keeps the section at `slot` when it was built with the same key, else puts what `build`
    // makes in its place (none when it makes none), aligned as given. True when it was built
    // anew.
    bool place(int slot, const SectionKey &key, const std::function<QWidget *()> &build,
        Qt::Alignment alignment = {});
    QWidget *at(int slot) const;

private:
    struct Section {
        SectionKey key;
        QPointer<QWidget> widget;
        bool built = false;
    };

    QPointer<QWidget> _content;
    std::vector<Section> _sections;
};

} // namespace toravel
