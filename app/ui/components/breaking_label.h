#pragma once

#include "design.h"
#include "ui/components/text_lines.h"

#include <QLabel>

namespace toravel {

// A label of plain text that wraps between words and breaks a word too long for its width
// anywhere, so that no text it is given (a long link, a title from another device) sets the
// width of the window holding it. Still a QLabel: its text, font and colour are read and set
// as a label's are. For texts shown only, never selected.
class BreakingLabel : public QLabel {
    Q_OBJECT
public:
    explicit BreakingLabel(
        const QString &text, TextStyle style = TextStyle::bodyMedium, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The lines as shown at the current width.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TextLines &lines() const;

    mutable TextLines _lines;
};

} // namespace toravel
