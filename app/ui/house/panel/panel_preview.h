#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QAbstractButton>

#include <functional>

namespace toravel {

// A whole panel in a few lines, for the pages that show it without its board: its name, then
// one line per row with a small box per module in the colour of its protector. A tap anywhere
// runs `onTap`.
class PanelPreview : public QAbstractButton {
    Q_OBJECT
public:
    PanelPreview(const RecordSource &source, const Entity &panel, std::function<void()> onTap,
        QWidget *parent = nullptr);

    // The tooltip of a module's box: its mark, title and rooms, the empty ones left out.
    static QString boxTip(const Entity &module);
    // 12 points a slot, the record's own count (1 when unreadable).
    static int boxWidth(const Entity &module);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace toravel
