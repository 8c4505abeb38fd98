#pragma once

#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/painted.h"
#include "ui/components/text_lines.h"

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QMargins>
#include <QPair>
#include <QWidget>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QLabel;
QT_END_NAMESPACE

namespace toravel {

// A row that runs `onTap` when clicked, or from the keyboard with Space or Return once it has
// the focus; without it, inert (no focus, no pointer hand, no hover), and its clicks go on to
// what holds it while the controls it holds still take theirs.
// A row that reacts to a tap is given its `onTap`: one connected to clicked() afterwards would
// never be reached.
class TapRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit TapRow(std::function<void()> onTap, QWidget *parent = nullptr);

    bool tappable() const { return bool(_onTap); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> _onTap;
};

// The standard row of every list: badge, title, subtitle, and a chevron when it opens
// something. Lists build these rows by the hundred, so the tile paints its badge, texts and
// chevron itself: only the trailing controls are widgets of their own.
// How an item tile is set out, for lists that paint their rows as such tiles.
namespace item_tile {
inline constexpr int titleLineCount = 6;
inline constexpr int subtitleLineCount = 2;
inline constexpr int badgeSize = 40;
inline constexpr int chevronSize = 24;
inline constexpr int tileSpacing = 14;
inline constexpr int textGap = 2;
inline constexpr QMargins tileMargins(16, 10, 12, 10);
inline constexpr qreal rowRadius = 12; // of the hover and focus marks

// For a list that paints its rows as tiles: the texts in `box`, one above the other and
// together in the middle of its height, the subtitle (when there is one) in its colour.
void paintTexts(QPainter &painter, const QRect &box, const TextLines &title,
    const TextLines &subtitle, const QColor &subtitleColor);
// The height the texts take at a width.
int textsHeight(const TextLines &title, const TextLines &subtitle, int width);
} // namespace item_tile

class ItemTile : public TapRow, public Spoken {
    Q_OBJECT
public:
    struct Fields {
        QString title;
        QString subtitle;
        Domain domain = domainOf(u"");
        QString icon; // the domain's when empty
        QWidget *trailing = nullptr; // taken over by the tile
        std::function<void()> onTap;
        QColor subtitleColor; // muted when invalid
    };
    explicit ItemTile(Fields fields, QWidget *parent = nullptr);
    ~ItemTile() override;

    QString title() const { return _title.text(); }
    QString subtitle() const { return _subtitle.text(); }
    QString spokenName() const override { return title(); }
    QString spokenDescription() const override { return subtitle(); }
    // The title's lines as the tile shows them at its width.
    QStringList titleLines() const;
    bool hasChevron() const { return _chevron; }

protected:
    // Another control at the end of the row, after those already there; the chevron gives way.
    void addTrailing(QWidget *control);
    void paintEvent(QPaintEvent *event) override;

private:
    class TextBlock;
    int textHeight(int width) const;
    void updateMargins();

    IconBadge::Fields _badge;
    TextLines _title;
    TextLines _subtitle;
    QColor _subtitleColor;
    bool _chevron = false;
    QHBoxLayout *_row;
    QHBoxLayout *_trailing = nullptr;
    TextBlock *_texts;
};

// The card that opens a section of a page, on a painted card surface.
class SectionCard : public PaintedCard {
    Q_OBJECT
public:
    struct Fields {
        Domain domain = domainOf(u"");
        QString title;
        QString subtitle;
        std::function<void()> onTap;
        QString linkLabel = QStringLiteral("Ouvrir");
        QWidget *child = nullptr; // taken over by the card
        QList<QWidget *> chips; // taken over by the card
    };
    explicit SectionCard(Fields fields, QWidget *parent = nullptr);

    TapRow *header() const { return _header; }
    ElidedLabel *linkLabel() const { return _link; } // null without onTap

private:
    TapRow *_header;
    ElidedLabel *_link = nullptr;
};

// The facts of a record: label above value, the blocks flowing and wrapping; the values can
// be selected and copied.
class InfoGrid : public QWidget {
    Q_OBJECT
public:
    explicit InfoGrid(const QList<QPair<QString, QString>> &rows, QWidget *parent = nullptr);
};

// What a section shows when it is empty, with an optional button to add the first item.
class EmptyHint : public QWidget {
    Q_OBJECT
public:
    EmptyHint(const QString &text, const QString &actionLabel = {},
        std::function<void()> onAdd = {}, QWidget *parent = nullptr);
};

// A text with an optional small italic remark beneath it.
class AsideLabel : public QWidget {
    Q_OBJECT
public:
    explicit AsideLabel(const QString &text, const QString &aside = {}, QWidget *parent = nullptr);
};

// A label for text that comes from a user or the server: never interpreted as markup.
QLabel *plainLabel(
    const QString &text, TextStyle style = TextStyle::bodyMedium, QWidget *parent = nullptr);

} // namespace toravel
