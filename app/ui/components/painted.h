#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QEvent;
QT_END_NAMESPACE

namespace toravel {

// Controls that paint themselves from the palette in force take nothing from the
// application's style sheet, yet polishing one works out the whole sheet's rules for it: most
// of what such a control costs when a list builds them by the dozen. Their event() hands the
// polish here, which marks them polished without the sheet. A later change of theme restyles
// every widget again, these included, which does no harm.
bool polishWithoutStyleSheet(QWidget *widget, QEvent *event);

// A bare container for the columns and rows of a page, which nothing in the style sheet is
// meant for.
class PlainBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent *event) override;
};

// The surface of a card (as a frame styled "card" shows it), drawn by hand: such a frame works
// out the style sheet's rules already when it is built, and again when it is polished.
class PaintedCard : public PlainBox {
public:
    using PlainBox::PlainBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace toravel
