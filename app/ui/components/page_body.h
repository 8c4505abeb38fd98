#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

// The body of a scrolling page: its children in a column centred and never wider than
// `maxWidth`, with side margins of at least 16, 4 above the first child and 104 below the
// last (room for a floating button).
class PageBody : public QScrollArea {
    Q_OBJECT
public:
    explicit PageBody(int maxWidth = 980, QWidget *parent = nullptr);

    void addWidget(QWidget *child, int stretch = 0);
    // Puts `content` in the place of `current` (deleted), where the page stays scrolled as it
    // was: a page rebuilt on every change keeps its place.
    void replace(QPointer<QWidget> &current, QWidget *content);
    // Where a page builds the content it hands to replace: built where it will stand, it is not
    // restyled widget by widget as a moved subtree is.
    QWidget *contentParent() const { return _content; }
    QVBoxLayout *column() const { return _column; }
    int maxWidth() const { return _maxWidth; }
    // The width of the column its content is laid out in: from the window's while the body
    // has not been laid out yet.
    int columnWidth() const;
    // The side margin at a given available width.
    static int sideMargin(int availableWidth, int maxWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMargins();

    QWidget *_content;
    QVBoxLayout *_column;
    int _maxWidth;
};

// A page whose header stays in place above a scrolling PageBody, with the same side margins.
class PinnedPage : public QWidget {
    Q_OBJECT
public:
    explicit PinnedPage(int maxWidth = 980, QWidget *parent = nullptr);

    void addHeader(QWidget *child);
    PageBody *body() const { return _body; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_header;
    QVBoxLayout *_headerColumn;
    PageBody *_body;
};

} // namespace toravel
