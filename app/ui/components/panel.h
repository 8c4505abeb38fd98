#pragma once

#include "ui/components/tiles.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QLabel;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {

class OrvoController;

// What a panel shows: a title, a scrolling body and, when given, action buttons under it.
// The widgets are taken over by the panel.
struct PanelContent {
    QString title;
    QList<QWidget *> body;
    QList<QAbstractButton *> actions;
    QString objectName = QStringLiteral("panel");
};

// What a live panel shows: its title and body are built when it opens and built again, in
// place, after each change of the controller while it is open (a record sheet, the stage of a
// project). The actions stay.
struct LivePanelContent {
    std::function<QString()> title;
    std::function<QList<QWidget *>()> body;
    QList<QAbstractButton *> actions;
    QString objectName = QStringLiteral("panel");
};

// The widest and highest a panel shown as a dialog may be, and the share of the window's
// height a bottom sheet may take.
inline constexpr QSize panelDialogLimit { 560, 720 };
inline constexpr double sheetHeightShare = 0.9;

// A panel: a dialog in the wide layout, a sheet over the bottom of the window otherwise.
// It ends with the value a control inside gave to closePanel, or with no value when the
// close button, Escape or the dimmed barrier dismisses it (or its window goes away).
QCoro::Task<std::optional<QVariant>> showPanel(QWidget *context, PanelContent content);
// The same for a body that follows the controller: rebuilt at most once per turn of the event
// loop while the panel is open, never once the account is closed.
QCoro::Task<std::optional<QVariant>> showPanel(
    QWidget *context, const OrvoController &controller, LivePanelContent content);

// Closes the panel holding `inside` with `value`.
void closePanel(QWidget *inside, QVariant value);

// A row of a panel's list that closes the panel with `value` when clicked or pressed (its
// `onTap` is this).
ItemTile *choiceRow(ItemTile::Fields fields, QVariant value);

// The dialog that holds a panel, in either layout. Exposed for tests, which look at its
// geometry.
class PanelHost : public QDialog {
    Q_OBJECT
public:
    PanelHost(QWidget *context, bool wide, PanelContent content);

    bool isSheet() const { return !_wide; }
    QWidget *frame() const { return _frame; }
    void finishWith(QVariant value);
    std::optional<QVariant> value() const { return _value; }
    // Builds the title and body again after each change of `controller`.
    void follow(const OrvoController &controller, std::function<QString()> title,
        std::function<QList<QWidget *>()> body);
    // How many times the body was built again.
    int rebuilds() const { return _rebuilds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeSheet();
    void fitDialog();
    void rebuild();

    bool _wide;
    QWidget *_frame;
    QLabel *_title = nullptr;
    QVBoxLayout *_body = nullptr;
    QPointer<const OrvoController> _controller;
    std::function<QString()> _titleBuilder;
    std::function<QList<QWidget *>()> _bodyBuilder;
    bool _rebuildQueued = false;
    int _rebuilds = 0;
    std::optional<QVariant> _value;
};

} // namespace toravel
