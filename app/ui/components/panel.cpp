#include "ui/components/panel.h"

#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/breaking_label.h"
#include "ui/components/components.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/fit_scroll_area.h"
#include "ui/components/flow_layout.h"
#include "ui/components/input_policy.h"
#include "ui/components/layouts.h"
#include "ui/components/tiles.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace toravel {

using namespace Qt::StringLiterals;

namespace {

// The rows of a list stand one under the other, their own margins apart, as a list's do;
// other parts of a body keep a gap between them.
void fillBody(QVBoxLayout &column, const QList<QWidget *> &children)
{
    const QWidget *previous = nullptr;
    for (QWidget *child : children) {
        if (previous && !(qobject_cast<const TapRow *>(previous) && qobject_cast<TapRow *>(child)))
            column.addSpacing(gap::small);
        column.addWidget(child);
        previous = child;
    }
    // Taller than its rows (a body rebuilt shorter), the panel keeps them at the top.
    column.addStretch(1);
}

QWidget *buildFrame(PanelHost *host, PanelContent &content)
{
    auto *frame = new QWidget(host);
    frame->setObjectName(host->isSheet() ? u"panelSheet"_s : u"panelFrame"_s);
    frame->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 12, 12, 16);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    // Titles come from records: a long word breaks rather than widening the window.
    auto *title = new BreakingLabel(content.title, TextStyle::titleLarge);
    title->setObjectName(u"panelTitle"_s);
    header->addWidget(title, 1);
    auto *close = makeIconButton(u"close"_s, u"Fermer"_s, u"panelClose"_s);
    input::markCloses(close);
    QObject::connect(close, &QAbstractButton::clicked, host, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *body = new QWidget;
    body->setObjectName(u"panelBody"_s);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 8, 0);
    bodyColumn->setSpacing(0);
    fillBody(*bodyColumn, content.body);
    column->addWidget(new FitScrollArea(body), 1);

    if (!content.actions.isEmpty()) {
        auto *actions = new FlowLayout(nullptr, 8, 8);
        actions->setAlignment(Qt::AlignRight);
        actions->setContentsMargins(0, 8, 8, 0);
        for (QAbstractButton *button : content.actions)
            actions->addWidget(button);
        column->addLayout(actions);
    }
    return frame;
}

QWidget *topOf(QWidget *widget)
{
    while (widget->parentWidget())
        widget = widget->parentWidget();
    return widget;
}

int heightAt(const QWidget *widget, int width)
{
    const int forWidth = widget->heightForWidth(width);
    return forWidth > 0 ? forWidth : widget->sizeHint().height();
}

} // namespace

PanelHost::PanelHost(QWidget *context, bool wide, PanelContent content)
    : QDialog(wide ? context : topOf(context))
    , _wide(wide)
{
    setObjectName(content.objectName);
    setWindowTitle(content.title);
    if (!wide) {
        // An overlay inside the window rather than a window of its own: a dimmed barrier
        // over the page, the sheet at the bottom.
        setWindowFlags(Qt::Widget);
        setAttribute(Qt::WA_StyledBackground, false);
        parentWidget()->installEventFilter(this);
        // The sheet belongs to the window, not to the page that opened it: when that page
        // goes (a lock rebuilds every page), the sheet goes with it, with no result.
        connect(context, &QObject::destroyed, this, &QDialog::reject);
    }
    _frame = buildFrame(this, content);
    if (wide) {
        auto *layout = makeColumn(this);
        // The dialog's own edge stays in sight around the frame.
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(_frame);
        setMaximumSize(panelDialogLimit);
        fitDialog();
    } else {
        placeSheet();
    }
}

void PanelHost::fitDialog()
{
    // Measured as shown: the style sheet gives the rows their fonts and margins only when they
    // are polished, and a size taken before would leave the last rows to scroll.
    _frame->ensurePolished();
    const int width = std::clamp(_frame->sizeHint().width() + 2, 360, panelDialogLimit.width());
    resize(width, std::min(heightAt(_frame, width - 2) + 2, panelDialogLimit.height()));
}

void PanelHost::finishWith(QVariant value)
{
    _value = std::move(value);
    accept();
}

void PanelHost::placeSheet()
{
    const QWidget *window = parentWidget();
    setGeometry(window->rect());
    const int width = window->width();
    const int limit = int(window->height() * sheetHeightShare);
    const int height = std::min(heightAt(_frame, width), limit);
    _frame->setGeometry(0, window->height() - height, width, height);
}

bool PanelHost::eventFilter(QObject *watched, QEvent *event)
{
    if (!_wide && watched == parentWidget() && event->type() == QEvent::Resize)
        placeSheet();
    return QDialog::eventFilter(watched, event);
}

void PanelHost::mousePressEvent(QMouseEvent *event)
{
    if (!_wide && !_frame->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void PanelHost::paintEvent(QPaintEvent *event)
{
    if (_wide) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
}

void PanelHost::showEvent(QShowEvent *event)
{

    if (_wide && !event->spontaneous())
        fitDialog();
    QDialog::showEvent(event);
    if (!_wide) {
        placeSheet();
        raise();
        // The window's messages stay readable above the sheet.
        if (Messenger *messenger = Messenger::of(parentWidget()))
            messenger->raise();
    }
}

void closePanel(QWidget *inside, QVariant value)
{
    for (QWidget *w = inside; w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<PanelHost *>(w)) {
            host->finishWith(std::move(value));
            return;
        }
    }
}

ItemTile *choiceRow(ItemTile::Fields fields, QVariant value)
{
    // The row closes the panel it stands in by then; it does not exist yet when its tap is made.
    auto row = std::make_shared<QPointer<QWidget>>();
    fields.onTap = [row, value = std::move(value)] {
        if (*row)
            closePanel(*row, value);
    };
    auto *tile = new ItemTile(std::move(fields));
    *row = tile;
    return tile;
}

namespace {

QCoro::Task<std::optional<QVariant>> runPanel(QPointer<PanelHost> host)
{
    auto closing = awaitDialog(host);
    const int result = co_await closing;
    if (!host)
        co_return std::nullopt;
    std::optional<QVariant> value = result == QDialog::Accepted ? host->value() : std::nullopt;
    host->deleteLater();
    co_return value;
}

} // namespace

void PanelHost::follow(const OrvoController &controller, std::function<QString()> title,
    std::function<QList<QWidget *>()> body)
{
    _controller = &controller;
    _titleBuilder = std::move(title);
    _bodyBuilder = std::move(body);
    _title = _frame->findChild<QLabel *>(u"panelTitle"_s);
    _body = qobject_cast<QVBoxLayout *>(_frame->findChild<QWidget *>(u"panelBody"_s)->layout());
    connect(&controller, &OrvoController::changed, this, [this] {
        if (_rebuildQueued)
            return;
        _rebuildQueued = true;
        QMetaObject::invokeMethod(this, &PanelHost::rebuild, Qt::QueuedConnection);
    });
}

void PanelHost::rebuild()
{
    _rebuildQueued = false;
    if (!_controller || _controller->closed() || !_body)
        return;
    // The control just used goes with the old body: the focus comes back to its twin, never
    // onto what Qt finds next (the sheet's "Supprimer", its close button).
    input::FocusKeeper focus(_frame);
    while (QLayoutItem *item = _body->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A control of the old body may be emitting the signal that changed the record.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    fillBody(*_body, _bodyBuilder());
    if (_title && _titleBuilder)
        _title->setText(_titleBuilder());
    focus.restore();
    ++_rebuilds;
    if (!_wide)
        placeSheet();
}

QCoro::Task<std::optional<QVariant>> showPanel(QWidget *context, PanelContent content)
{
    const bool wide = components::isWide(context);
    return runPanel(new PanelHost(context, wide, std::move(content)));
}

QCoro::Task<std::optional<QVariant>> showPanel(
    QWidget *context, const OrvoController &controller, LivePanelContent content)
{
    const bool wide = components::isWide(context);
    PanelContent first { content.title ? content.title() : QString(), content.body(),
        std::move(content.actions), content.objectName };
    auto *host = new PanelHost(context, wide, std::move(first));
    host->follow(controller, std::move(content.title), std::move(content.body));
    return runPanel(host);
}

} // namespace toravel
