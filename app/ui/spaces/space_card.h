#pragma once

#include "ui/spaces/space.h"

#include "ui/components/painted.h"
#include <QList>

#include <functional>

namespace toravel {

class ElidedLabel;
class Pill;
class TapRow;

// The card of one space: its badge and name, its counts on one line and what is to be done
// there as pills in the space's colours; a tap opens the space. Its colours are those of the
// theme it was built in: a page builds its cards again when the theme changes.
class SpaceCard : public PaintedCard {
    Q_OBJECT
public:
    SpaceCard(const Space &space, QList<Figure> figures, std::function<void()> onOpen,
        QWidget *parent = nullptr);

    const Space &space() const { return _space; }
    // The counts joined by " · "; empty when the space has none.
    QString subtitle() const;
    QList<Pill *> pills() const { return _pills; }
    TapRow *row() const { return _row; }

private:
    Pill *makePill(const QString &text, QWidget *parent) const;

    Space _space;
    TapRow *_row;
    ElidedLabel *_subtitle = nullptr;
    QList<Pill *> _pills;
};

} // namespace toravel
