#pragma once

#include <QList>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QHBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class ElidedLabel;

// The bar at the top of a page: a back arrow when the page stands above another on its stack,
// the title, then the page's actions at the end. Inside a Page, the arrow goes back through the
// page's navigation.
class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    void addAction(QWidget *action);
    // Puts `widget` in the title's place, with the room the title had (a search field).
    void setTitleWidget(QWidget *widget);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_back = nullptr;
    ElidedLabel *_title;
    QHBoxLayout *_actions;
};

} // namespace toravel
