#pragma once

#include <QScrollArea>

namespace toravel {

// A scroll area as tall as its content needs, so that the dialog or panel holding it takes only
// the height it uses and scrolls once its own limit is reached. It only holds: Tab goes to what
// it holds, never to the area itself.
class FitScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FitScrollArea(QWidget *content, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 0, 48 }; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Takes what was shown or hidden in the content into account at once, not on the next turn
    // (before the holder is measured).
    void contentChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitBar();
};

} // namespace toravel
