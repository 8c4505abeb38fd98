#pragma once

#include "design.h"
#include "ui/components/spoken.h"
#include "ui/components/text_lines.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionButton>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace toravel {

// Small painted controls shared by every page. Colours are read from the theme in force at
// paint time, so a change of theme only repaints them.

// The initials of the months, January first (their names: monthName in core/vocabulary.h).
const std::array<QString, 12> &monthInitials();

// A rounded square holding an icon: the domain's tint and colour when a domain is given,
// else the given colours.
class IconBadge : public QWidget, public Spoken {
    Q_OBJECT
public:
    struct Fields {
        QString icon;
        QColor color;
        QColor background;
        std::optional<Domain> domain;
        int size = 40;
    };
    explicit IconBadge(Fields fields, QWidget *parent = nullptr);

    QColor fill() const { return fillOf(_fields); }
    QString spokenName() const override
    {
        return _fields.domain ? _fields.domain->label : QString();
    }
    QColor glyphColor() const { return glyphColorOf(_fields); }
    QSize sizeHint() const override { return { _fields.size, _fields.size }; }

    // Painted in the theme in force, at the box's corner, `fields.size` wide: for a widget that
    // draws its badge itself.
    static void paint(QPainter &painter, QPointF corner, const Fields &fields);
    static QColor fillOf(const Fields &fields);
    static QColor glyphColorOf(const Fields &fields);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Fields _fields;
};

// An icon alone, in a colour of the palette in force (or a fixed one).
class Glyph : public QWidget {
    Q_OBJECT
public:
    Glyph(const QString &icon, QRgb Palette::*role, int size = 24, QWidget *parent = nullptr);
    Glyph(const QString &icon, const QColor &color, int size = 24, QWidget *parent = nullptr);

    QSize sizeHint() const override { return { _size, _size }; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    QRgb Palette::*_role = nullptr;
    QColor _color;
    int _size;
};

// A small coloured label: primary on soft, or warning on its tint when warning.
class Pill : public QWidget, public Spoken {
    Q_OBJECT
public:
    struct Fields {
        QString text;
        QColor color;
        QColor background;
        QString icon;
        bool warn = false;
    };
    explicit Pill(Fields fields, QWidget *parent = nullptr);

    QString text() const { return _fields.text; }
    QString spokenName() const override { return text(); }
    QColor color() const;
    QColor background() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // For a list that paints its pills itself: the size a pill asks, and the pill in `box`.
    static QSize sizeOf(const Fields &fields);
    static void paint(QPainter &painter, const QRect &box, const Fields &fields);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static QColor colorOf(const Fields &fields);
    static QColor backgroundOf(const Fields &fields);

    Fields _fields;
};

// A text of at most `maxLines` lines, the last one cut with an ellipsis. Always plain text.
class ElidedLabel : public QWidget, public Spoken {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text, int maxLines = 1, QWidget *parent = nullptr);
    // In the font and colour of a text style.
    static ElidedLabel *styled(
        const QString &text, TextStyle style, int maxLines = 1, QWidget *parent = nullptr);

    QString text() const { return _lines.text(); }
    void setText(const QString &text);
    QString spokenName() const override { return text(); }
    void setColor(const QColor &color);
    // Where the lines stand when the label is taller than they are: at the top, or in the
    // middle as a label's text does.
    void setAlignment(Qt::Alignment alignment);
    // The lines as shown at the current width.
    QStringList shownLines() const { return _lines.at(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TextLines _lines;
    QColor _color;
    Qt::Alignment _alignment = Qt::AlignTop;
};

// One line of a breakdown: the label and the value, and beneath them a bar filled to `share`
// (kept within 0 and 1).
class ShareBar : public QWidget {
    Q_OBJECT
public:
    ShareBar(const QString &label, const QString &value, double share, const QColor &color,
        QWidget *parent = nullptr);

    double fraction() const { return _fraction; }

private:
    double _fraction;
};

// The read-only calendar line of a care: the months given filled in the colour, the current
// month outlined.
class MonthStrip : public QWidget {
    Q_OBJECT
public:
    MonthStrip(QList<int> months, const QColor &color, int current, QWidget *parent = nullptr);

    QSize sizeHint() const override { return { 12 * 24, 24 }; }
    QSize minimumSizeHint() const override { return { 12 * 14, 24 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSet<int> _months;
    QColor _color;
    int _current;
};

// The choice of care months: twelve toggles, each announced as `label` + " en " + month.
// A tap only reports the month; the caller decides and passes the new set to setMonths.
class MonthPicker : public QWidget {
    Q_OBJECT
public:
    MonthPicker(const QString &label, const QSet<int> &months, std::function<void(int)> onToggle,
        QWidget *parent = nullptr);

    void setMonths(const QSet<int> &months);
    QAbstractButton *cell(int month) const;

private:
    std::array<QAbstractButton *, 12> _cells {};
};

// An on/off switch. Give it an objectName and an accessible name (it shows no text).
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    Switch(const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override { return { 52, 32 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A chip: a small rounded button, checkable when it stands for a choice.
class Chip : public QPushButton {
    Q_OBJECT
public:
    Chip(const QString &text, bool checkable = false, QWidget *parent = nullptr);
};

// A round avatar holding the initial of a name (its first character in upper case), "?" for
// no name: primary on the selection colour.
class Avatar : public QWidget {
    Q_OBJECT
public:
    explicit Avatar(const QString &name, int size = 40, QWidget *parent = nullptr);

    // The first character (a whole one, even outside the basic plane) in upper case.
    static QString initialOf(const QString &name);
    QString initial() const { return _initial; }
    void setName(const QString &name);
    QSize sizeHint() const override { return { _size, _size }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _initial;
    int _size;
};

// An outlined button whose label wraps onto more lines rather than being cut when the column
// is narrow. Its text stays the button's own, for assistive technologies and tests.
class WrapButton : public QPushButton {
    Q_OBJECT
public:
    WrapButton(const QString &icon, const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void fitHeight();

    QLabel *_label = nullptr;
};

// Draws the frame of `button` as the style draws a button, without its text and icon: for
// buttons whose label and glyph are child widgets. `option` comes from its initStyleOption.
void paintButtonFrame(QWidget *button, QStyleOptionButton option);

// A button in one of the theme's styles.
enum class ButtonStyle { outlined, filled, text, danger };
QPushButton *makeButton(
    const QString &text, ButtonStyle style, const QString &objectName, QWidget *parent = nullptr);
// The glyph leading a button's text, in `color`, or in the theme's text colour when invalid.
struct ButtonIcon {
    QString name;
    QColor color = {};
};
// The same with a leading glyph; `onClick` runs at each click when given.
QPushButton *makeButton(const QString &text, ButtonStyle style, const QString &objectName,
    const ButtonIcon &icon, std::function<void()> onClick = {}, QWidget *parent = nullptr);
// An icon-only button with its French name as tooltip and accessible name.
QAbstractButton *makeIconButton(
    const QString &icon, const QString &name, const QString &objectName, QWidget *parent = nullptr);

} // namespace toravel
