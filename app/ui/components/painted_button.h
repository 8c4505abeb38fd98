#pragma once

#include <QAbstractButton>

namespace toravel {

// A push button drawn by hand in one of the looks the style sheet gives a QPushButton: a page
// that builds one at each refresh would otherwise work the whole sheet out for it, twice (once
// to lay it out, once to polish it). Same sizes, colours, hover and focus ring as the sheet's.
class PaintedButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look {
        // Primary text on no background, as the sheet's "text" variant.
        text,
        // An icon and a label on the primary colour, as the sheet's "fab" variant.
        fab,
    };

    PaintedButton(
        Look look, const QString &text, const QString &icon = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The width of the icon and the label side by side.
    int contentWidth() const;

    Look _look;
    // Drawn in the label's colour: none when empty.
    QString _icon;
};

} // namespace toravel
