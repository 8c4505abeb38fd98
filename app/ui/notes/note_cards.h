#pragma once

#include "core/entity.h"
#include "design.h"
#include "ui/components/text_lines.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

namespace toravel::notes_ui {

// How many open boxes a card previews.
inline constexpr int previewedBoxes = 6;

// "1 case cochée", "3 cases cochées".
QString checkedCount(qsizetype done);

// The card of one note in the list: its title (and a pin when pinned), the first open boxes
// or the start of the text, who sees it; in the note's colour. Its texts are shaped once and
// their lines kept for the last width asked.
class NoteFace {
public:
    explicit NoteFace(const Entity &note);

    QString title() const { return _title.text(); }
    bool pinned() const { return _pinned; }
    // The labels of the open boxes previewed, in order.
    QStringList boxes() const;
    // "+ 3 autres" past the previewed boxes, the count of ticked ones, the start of a text
    // note's text: empty when the card shows none.
    QString more() const { return _more.text(); }
    QString checked() const { return _checked.text(); }
    QString text() const { return _text.text(); }
    QString sharing() const { return _sharing.text(); }
    // All it says after the title, for a reader.
    QString description() const;
    // The tint drawn behind the card; invalid for a note without colour.
    QColor tint() const;

    int heightAt(int width) const;
    // The card in `box`; `state` says whether it has the focus, the mouse or is pressed.
    void paint(QPainter &painter, const QRect &box, QStyle::State state) const;

private:
    // Walks the card from top to bottom at the box's width, painting when given a painter;
    // gives the height.
    int walk(const QRect &box, QPainter *painter) const;

    TextLines _title;
    bool _pinned = false;
    QString _color;
    std::vector<TextLines> _boxes;
    TextLines _more;
    TextLines _checked;
    TextLines _text;
    QString _sharingIcon;
    TextLines _sharing;
};

// The notes of the list, pinned first, as the page orders them. A note's card is worked out
// when first shown or measured, and kept while the note stays as it is.
class NoteCardsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit NoteCardsModel(QObject *parent = nullptr);

    // The same notes in the same order update only the rows of those that changed.
    void setNotes(const QList<EntityPtr> &notes);
    EntityPtr noteAt(int row) const;
    const NoteFace &faceAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        EntityPtr note;
        mutable std::shared_ptr<const NoteFace> face;
    };
    QList<Row> _rows;
};

// Paints the cards of a NoteCardsModel, as tall as each needs at the width given.
class NoteCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
};

} // namespace toravel::notes_ui
