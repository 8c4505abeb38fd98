#include "ui/components/input_policy.h"

#include "ui/components/fab.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace toravel::input {

namespace {

// A floating button stands over the foot of the page: what the keyboard reaches under it
// goes up clear of it, as far as the page scrolls.
void clearOfFloatingButtons(QScrollArea *area, const QWidget *widget)
{
    QScrollBar *bar = area->verticalScrollBar();
    for (const ExtendedFab *fab : widget->window()->findChildren<ExtendedFab *>()) {
        if (!fab->isVisible() || fab->isAncestorOf(widget))
            continue;
        const QRect over(fab->mapTo(fab->window(), QPoint()), fab->size());
        const QRect shown(widget->mapTo(widget->window(), QPoint()), widget->size());
        if (over.intersects(shown))
            bar->setValue(bar->value() + shown.bottom() - over.top() + ExtendedFab::margin);
    }
}

} // namespace

void bringIntoView(QWidget *widget)
{
    if (widget->isWindow())
        return;
    for (QWidget *parent = widget->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent); area && area->widget()) {
            area->ensureWidgetVisible(widget, 8, 16);
            clearOfFloatingButtons(area, widget);
        }
    }
}

namespace {

constexpr char scopeProperty[] = "inputScope";
constexpr char closesProperty[] = "closesScope";

// The controls whose value the wheel changes (a scroll bar only scrolls).
bool changesByWheel(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object)
        || (qobject_cast<const QAbstractSlider *>(object)
            && !qobject_cast<const QScrollBar *>(object));
}

bool isTextField(const QWidget *widget)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return !edit->isReadOnly();
    if (const auto *area = qobject_cast<const QPlainTextEdit *>(widget))
        return !area->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    return false;
}

// Controls that use Tab themselves: a text where Tab is typed, a date or time box moving
// between its parts.
bool keepsTab(const QWidget *widget)
{
    if (const auto *area = qobject_cast<const QPlainTextEdit *>(widget))
        return !area->tabChangesFocus();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->tabChangesFocus();
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
        return view->tabKeyNavigation();
    return qobject_cast<const QDateTimeEdit *>(widget) != nullptr;
}

bool isStop(const QWidget *widget)
{
    if ((widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || widget->focusProxy())
        return false;
    // A plain scroll area only holds stops: stopping on it shows nothing.
    return !qobject_cast<const QScrollArea *>(widget);
}

void addLayout(const QLayout *layout, QList<QWidget *> &ordered)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget())
            ordered.append(widget);
        else if (const QLayout *inner = item->layout())
            addLayout(inner, ordered);
    }
}

// Hidden on purpose: a control just added to a shown parent is not shown yet, but will be.
bool hiddenOnPurpose(const QWidget *widget)
{
    return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void collect(QWidget *widget, const QWidget *scope, QList<QWidget *> &stops)
{
    if (widget != scope) {
        if (widget->isWindow() || hiddenOnPurpose(widget) || !widget->isEnabled())
            return;
        if (isStop(widget))
            stops.append(widget);
    }
    QList<QWidget *> ordered;
    if (const QLayout *layout = widget->layout())
        addLayout(layout, ordered);
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !ordered.contains(child))
            ordered.append(child);
    }
    for (QWidget *child : std::as_const(ordered)) {
        if (child->parentWidget() == widget)
            collect(child, scope, stops);
    }
}

// Shown in `scope`, or about to be: none of it up to the scope is hidden on purpose.
bool shows(const QWidget *widget, const QWidget *scope)
{
    for (const QWidget *w = widget; w && w != scope; w = w->parentWidget()) {
        if (hiddenOnPurpose(w) || w->isWindow())
            return false;
    }
    return true;
}

bool closes(const QWidget *widget)
{
    return widget->property(closesProperty).toBool();
}

bool safe(const QWidget *widget)
{
    return !closes(widget) && !isDestructive(widget);
}

bool holds(const QWidget *container, const QWidget *widget)
{
    return widget && (container == widget || container->isAncestorOf(widget));
}

// Gives a control the focus once it shows: one just added to a shown parent, or on a page
// that comes into view a little later, shows on a later turn.
class FocusWhenShown : public QObject {
public:
    FocusWhenShown(QWidget *widget, Qt::FocusReason reason)
        : QObject(widget)
        , _reason(reason)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *widget = static_cast<QWidget *>(watched);
            const Qt::FocusReason reason = _reason;
            deleteLater();
            widget->removeEventFilter(this);
            if (widget->isEnabled()) {
                widget->setFocus(reason);
                bringIntoView(widget);
            }
        }
        return false;
    }

private:
    Qt::FocusReason _reason;
};

// Runs an action once `widget` shows.
class OnceShown : public QObject {
public:
    OnceShown(QWidget *widget, std::function<void()> action)
        : QObject(widget)
        , _action(std::move(action))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            deleteLater();
            _action();
        }
        return false;
    }

private:
    std::function<void()> _action;
};

void give(QWidget *widget, Qt::FocusReason reason)
{
    if (widget->isVisible() || widget->window()->isHidden()) {
        // A window not shown yet gives it to that control as it shows.
        widget->setFocus(reason);
        bringIntoView(widget);
        return;
    }
    new FocusWhenShown(widget, reason);
}

// The default button the scope names (visible, its own, never a destructive one); null when
// it names none.
QPushButton *defaultOf(const QWidget *scope)
{
    const QList<QPushButton *> buttons = scope->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->isDefault() && shows(button, scope) && scopeOf(button) == scope
            && !isDestructive(button))
            return button;
    }
    return nullptr;
}

QString labelOf(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return widget->accessibleName();
}

// A Return that no control inside `scope` used.
void pressReturn(QWidget *scope)
{
    QWidget *focus = QApplication::focusWidget();
    if (!holds(scope, focus))
        focus = scope;
    // A button the user went to is the one meant; a choice (a chip, a switch, a tick) is a
    // field like the others.
    if (auto *button = qobject_cast<QAbstractButton *>(focus);
        button && focus != scope && !button->isCheckable()) {
        button->click();
        return;
    }
    if (QPushButton *submit = defaultOf(scope)) {
        if (submit->isEnabled())
            submit->click();
        return;
    }
    moveFocus(focus, true);
}

// Ctrl+S where the scope has "Enregistrer": the button it presses, shown and able to.
QPushButton *saveButtonOf(const QWidget *scope)
{
    for (QPushButton *button : scope->findChildren<QPushButton *>()) {
        if (button->text() == u"Enregistrer" && button->isEnabled() && shows(button, scope)
            && scopeOf(button) == scope)
            return button;
    }
    return nullptr;
}

class InputPolicy : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            polish(watched);
            return false;
        case QEvent::Wheel:
            // Passed on to what holds the control, as a control that does not scroll does.
            if (changesByWheel(watched) && !static_cast<QWidget *>(watched)->hasFocus()) {
                event->ignore();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            return key(watched, static_cast<QKeyEvent *>(event));
        case QEvent::FocusIn:
            // What the keyboard reaches shows whole, clear of the floating button, wherever
            // Tab came from: a scroll area brings into view only what is reached from inside
            // it, not what Tab reaches from the sidebar or the bar above.
            if (auto *widget = qobject_cast<QWidget *>(watched)) {
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                    bringIntoView(widget);
            }
            return false;
        default:
            return false;
        }
    }

private:
    static void polish(QObject *watched)
    {
        if (auto *button = qobject_cast<QPushButton *>(watched))
            button->setAutoDefault(false);
        // A plain scroll area only holds stops: as one itself it is a silent, unnamed stop.
        if (auto *area = qobject_cast<QScrollArea *>(watched))
            area->setFocusPolicy(Qt::NoFocus);
        // Scrolling over a control never gives it the focus (a drop-down, a box, a text area).
        if (auto *control = qobject_cast<QWidget *>(watched);
            control && control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
    }

    static bool key(QObject *watched, QKeyEvent *event)
    {
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        const int pressed = event->key();
        if ((pressed == Qt::Key_Return || pressed == Qt::Key_Enter)
            && modifiers == Qt::NoModifier) {
            // Outside a form, Return presses the button that has the focus, as Space does.
            if (auto *button = qobject_cast<QAbstractButton *>(watched); button
                && button == QApplication::focusWidget() && !button->isCheckable()
                && !scopeOf(button) && !QApplication::activePopupWidget()
                && !(qobject_cast<QToolButton *>(button)
                    && qobject_cast<QToolButton *>(button)->menu())) {
                button->click();
                return true;
            }
            // Only what reaches the scope itself: the focused control did not use it.
            auto *scope = qobject_cast<QWidget *>(watched);
            if (!scope || !isScope(scope) || QApplication::activePopupWidget())
                return false;
            pressReturn(scope);
            return true;
        }
        if (pressed == Qt::Key_S && modifiers == Qt::ControlModifier) {
            auto *scope = qobject_cast<QWidget *>(watched);
            if (!scope || !isScope(scope) || QApplication::activePopupWidget())
                return false;
            if (QPushButton *save = saveButtonOf(scope))
                save->click();
            return true;
        }
        if ((pressed == Qt::Key_Tab || pressed == Qt::Key_Backtab)
            && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            QWidget *focus = QApplication::focusWidget();
            if (watched != focus || !scopeOf(focus) || keepsTab(focus))
                return false;
            const bool back = pressed == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
            return moveFocus(focus, !back);
        }
        return false;
    }
};

void install()
{
    // A process without widgets (a tool, a core test) has nothing to follow.
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        application->installEventFilter(new InputPolicy(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)

void makeScope(QWidget *scope)
{
    scope->setProperty(scopeProperty, true);
}

bool isScope(const QWidget *widget)
{
    return widget && widget->property(scopeProperty).toBool();
}

QWidget *scopeOf(const QWidget *widget)
{
    for (auto *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (isScope(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void markCloses(QWidget *button)
{
    button->setProperty(closesProperty, true);
}

bool isDestructive(const QWidget *widget)
{
    const auto danger = [widget](const char *property) {
        return widget->property(property).toString() == u"danger";
    };
    return danger("variant") || danger("tone") || danger("textStyle");
}

QList<QWidget *> readingOrder(const QWidget *scope)
{
    QList<QWidget *> stops;
    if (scope)
        collect(const_cast<QWidget *>(scope), scope, stops);
    return stops;
}

bool moveFocus(QWidget *from, bool forward)
{
    QWidget *scope = scopeOf(from);
    if (!scope)
        return false;
    const QList<QWidget *> stops = readingOrder(scope);
    if (stops.isEmpty())
        return true;
    // The stop itself, or the one that holds it (the row around a control inside it).
    qsizetype at = stops.indexOf(from);
    for (qsizetype i = stops.size() - 1; at < 0 && i >= 0; --i) {
        if (stops.at(i)->isAncestorOf(from))
            at = i;
    }
    const qsizetype count = stops.size();
    const qsizetype next
        = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    give(stops.at(next), forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void focusStart(QWidget *scope, QWidget *chosen)
{
    if (!scope)
        return;
    if (chosen && holds(scope, chosen) && shows(chosen, scope) && chosen->isEnabled()) {
        give(chosen, Qt::OtherFocusReason);
        return;
    }
    const QList<QWidget *> stops = readingOrder(scope);
    const auto first = std::find_if(stops.cbegin(), stops.cend(), isTextField);
    if (first != stops.cend()) {
        give(*first, Qt::OtherFocusReason);
        return;
    }
    if (QPushButton *submit = defaultOf(scope); submit && submit->isEnabled()) {
        give(submit, Qt::OtherFocusReason);
        return;
    }
    const auto harmless = std::find_if(stops.cbegin(), stops.cend(), safe);
    if (harmless != stops.cend()) {
        give(*harmless, Qt::OtherFocusReason);
        return;
    }
    scope->setFocus(Qt::OtherFocusReason);
}

void orderForReaders(QWidget *root)
{
    QList<QWidget *> holders = root->findChildren<QWidget *>();
    holders.prepend(root);
    for (QWidget *widget : std::as_const(holders)) {
        const QLayout *layout = widget->layout();
        if (!layout || (widget != root && widget->isWindow()))
            continue;
        QList<QWidget *> laidOut;
        addLayout(layout, laidOut);
        laidOut.removeIf(
            [widget](const QWidget *child) { return child->parentWidget() != widget; });
        // Each before the next: the last keeps its place among what lies outside the layout.
        for (qsizetype i = laidOut.size() - 2; i >= 0; --i)
            laidOut.at(i)->stackUnder(laidOut.at(i + 1));
    }
}

void focusBack(QWidget *opener)
{
    if (!opener || !opener->window()->isVisible())
        return;
    if (QWidget *now = QApplication::focusWidget(); now && now->isVisible())
        return;
    QWidget *window = opener->window();
    window->activateWindow();
    if (opener->isVisible() && opener->isEnabled()) {
        opener->setFocus(Qt::OtherFocusReason);
        return;
    }
    // What showed `opener` is gone with it (a sheet, a row): the nearest part that still shows
    // gives its first stop.
    QWidget *shown = opener;
    while (shown != window && !shown->isVisible())
        shown = shown->parentWidget();
    if (isScope(shown))
        focusStart(shown);
    else
        focusFirstIn(shown);
}

void focusFirstIn(QWidget *container)
{
    if (!container)
        return;
    // A screen just put in place shows, and lays out which of its parts show (a sidebar or a
    // bottom bar), on the turns that follow: its first stop is looked for once it has.
    const QPointer<QWidget> guard(container);
    const auto focusFirst = [guard] {
        if (!guard || !guard->isVisible())
            return;
        for (QWidget *next = guard->nextInFocusChain(); next != guard;
             next = next->nextInFocusChain()) {
            if (guard->isAncestorOf(next) && next->isVisible() && next->isEnabled() && isStop(next)
                && safe(next)) {
                next->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        guard->setFocus(Qt::OtherFocusReason);
    };
    if (container->isVisible()) {
        QTimer::singleShot(0, container, focusFirst);
        return;
    }
    new OnceShown(
        container, [container, focusFirst] { QTimer::singleShot(0, container, focusFirst); });
}

FocusKeeper::FocusKeeper(QWidget *container)
    : _container(container)
{
    // The window's own focus, kept while another window is active.
    QWidget *focus = container ? container->window()->focusWidget() : nullptr;
    if (!container || !holds(container, focus) || focus == container)
        return;
    _held = true;
    _name = focus->objectName();
    _text = labelOf(focus);
    _index = readingOrder(container).indexOf(focus);
}

void FocusKeeper::restore()
{
    if (!_held || !_container)
        return;
    const QList<QWidget *> stops = readingOrder(_container);
    for (QWidget *stop : stops) {
        if (stop->objectName() == _name && labelOf(stop) == _text) {
            give(stop, Qt::OtherFocusReason);
            return;
        }
    }
    for (qsizetype i = std::max<qsizetype>(_index, 0); _index >= 0 && i < stops.size(); ++i) {
        if (safe(stops.at(i))) {
            give(stops.at(i), Qt::OtherFocusReason);
            return;
        }
    }
    QWidget *focus = _container->window()->focusWidget();
    QWidget *scope = scopeOf(_container);
    if (scope && (!holds(scope, focus) || !safe(focus) || !focus->isVisible()))
        focusStart(scope);
}

} // namespace toravel::input
