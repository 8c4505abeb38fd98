#pragma once

#include <QAbstractButton>

namespace toravel {

// What looks like a search field at the top of the Accueil tab and opens the search page when
// pressed.
class SearchLauncher : public QAbstractButton {
    Q_OBJECT
public:
    explicit SearchLauncher(QWidget *parent = nullptr);

    static QString placeholder();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace toravel
