#pragma once

#include "core/emergency.h"
#include "ui/emergency/emergency_cards.h"

#include <QAbstractButton>

// The emergency numbers of the sheet, as tiles to tap.
namespace toravel::emergency {

// Number tiles in a row of a card whose inner width is `width`.
int tilesPerRow(int width);

// One emergency number: tapping it dials it.
class NumberTile : public QAbstractButton {
    Q_OBJECT
public:
    NumberTile(EmergencyNumber number, QWidget *parent = nullptr);
    const EmergencyNumber &number() const { return _number; }
    // Short numbers (112, 15…) are the ones to see first.
    QColor numberColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EmergencyNumber _number;
};

QWidget *numbersCard(const QList<EmergencyNumber> &numbers, const CardActions &actions);

} // namespace toravel::emergency
