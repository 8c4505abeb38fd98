#pragma once

#include "design.h"
#include "ui/components/spoken.h"

#include <QAbstractButton>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace toravel {

// A round 40×40 button showing only an icon, painted by hand: rows that hold one or two of
// them are built by the dozen, and a styled tool button costs many times more to set up.
// The icon is centred; a circle in the highlight colour marks hover (in the selected colour
// while pressed), a ring in the primary colour keyboard focus; disabled, the icon is greyed. `name`
// is both the tooltip and the accessible name.
class RoundIconButton : public QAbstractButton, public Spoken {
    Q_OBJECT
public:
    RoundIconButton(const QString &icon, QRgb Palette::*color, const QString &name,
        const QString &objectName, int iconSize = 24, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString spokenName() const override;
    // What the button acts on, heard after its name where the name alone does not say it:
    // "Reporter « Vidange »" among the rows of a list.
    void setSubject(const QString &subject) { _subject = subject; }

    // How such a button stands and is drawn, for a list that paints it in its rows.
    static constexpr int side = 40;
    struct State {
        bool enabled = true;
        bool lit = false; // under the mouse
        bool down = false;
        bool focused = false;
    };
    static void paint(
        QPainter &painter, const QRect &box, const QIcon &icon, QSize iconSize, State state);
    // "Reporter « Vidange »".
    static QString nameAbout(const QString &name, const QString &subject);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString _name;
    QString _subject;
};

} // namespace toravel
