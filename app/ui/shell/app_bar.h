#pragma once

#include <QList>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
class QLabel;
QT_END_NAMESPACE

namespace toravel {

// The bar at the top of a page: a back arrow when the page can be popped, the title, then the
// page's actions at the end.
class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    void addAction(QWidget *action);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_back;
    QLabel *_title;
    QHBoxLayout *_actions;
};

// A page made of an app bar and nothing else yet: the root pages of the tabs and the pages
// they open wait for their own screens. A root page ends its bar with the workspace's actions.
class TitlePage : public QWidget {
    Q_OBJECT
public:
    explicit TitlePage(const QString &title, const QList<QWidget *> &actions = {}, QWidget *parent = nullptr);

    AppBar *bar() const { return _bar; }

private:
    AppBar *_bar;
};

} // namespace toravel
