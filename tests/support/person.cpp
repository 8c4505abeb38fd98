#include "support/person.h"

#include "support/async.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

// What the window system hands Qt, as Qt's core lets this one function (its friend) send.
bool qt_sendSpontaneousEvent(QObject *receiver, QEvent *event)
{
    return QCoreApplication::sendSpontaneousEvent(receiver, event);
}

namespace toravel::test::person {

namespace {

// How a failure names a widget: its class and the first of its object name, accessible name
// or text that it has.
QString described(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("rien");
    QString name = widget->objectName();
    if (name.isEmpty())
        name = widget->accessibleName();
    if (name.isEmpty())
        name = widget->property("text").toString();
    const QString kind = QString::fromLatin1(widget->metaObject()->className());
    return name.isEmpty() ? kind : QStringLiteral("%1 « %2 »").arg(kind, name);
}

// The part of `widget` that its parents do not clip, in its own coordinates.
QRect shownPart(const QWidget *widget)
{
    QRect shown = widget->rect();
    // Up to the widget's own window: a menu or a dialog is a window of its own, which its
    // parent does not clip.
    for (const QWidget *child = widget;
         !child->isWindow() && child->parentWidget() && !shown.isEmpty();
         child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        shown &= QRect(widget->mapFrom(parent, QPoint(0, 0)), parent->size());
    }
    return shown;
}

// The point a person aims at: `at` when given, else the middle of what shows; on a check box
// or a radio button, which take a click on their box and label only, the middle of the box.
QPoint aimedAt(const QWidget *widget, QPoint at)
{
    if (!at.isNull())
        return at;
    const bool check = qobject_cast<const QCheckBox *>(widget);
    if (check || qobject_cast<const QRadioButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(widget);
        const QRect box = widget->style()->subElementRect(
            check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option,
            widget);
        if (!box.isEmpty())
            return box.center();
    }
    return shownPart(widget).center();
}

// Whether another window takes the mouse before `widget`'s: a modal dialog that blocks its
// window, or an open popup elsewhere (a click outside a popup only closes it).
QString blockedBy(const QWidget *widget)
{
    const QWidget *window = widget->window();
    if (QWidget *popup = QApplication::activePopupWidget(); popup && popup != window)
        return QStringLiteral("a popup is open: ") + described(popup);
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == window || modal->isAncestorOf(window))
        return {};
    const bool blocks = modal->windowModality() == Qt::ApplicationModal
        || (modal->windowModality() == Qt::WindowModal && window->isAncestorOf(modal));
    return blocks ? QStringLiteral("blocked by the open dialog ") + described(modal) : QString();
}

void fail(const QString &action, const QWidget *target, const QString &reason)
{
    throw Unreachable(
        QStringLiteral("cannot %1 %2: %3").arg(action, described(target), reason).toStdString());
}

void check(const QString &action, const QWidget *target, QPoint at)
{
    if (const QString reason = whyNotClickable(target, at); !reason.isEmpty())
        fail(action, target, reason);
}

QWindow *handleOf(const QWidget *widget)
{
    QWindow *handle = widget->window()->windowHandle();
    if (!handle)
        fail(QStringLiteral("reach"), widget, QStringLiteral("its window has no native window"));
    return handle;
}

} // namespace

QString whyNotClickable(const QWidget *target, QPoint at)
{
    if (!target)
        return QStringLiteral("there is no such widget");
    if (!target->window()->isVisible())
        return QStringLiteral("its window is not shown");
    if (!target->isVisible())
        return QStringLiteral("it is hidden");
    if (target->width() <= 0 || target->height() <= 0)
        return QStringLiteral("it has no size");
    if (!target->isEnabled())
        return QStringLiteral("it is disabled");
    for (const QWidget *widget = target; widget; widget = widget->parentWidget()) {
        if (widget->testAttribute(Qt::WA_TransparentForMouseEvents))
            return widget == target ? QStringLiteral("it is transparent to the mouse")
                                    : QStringLiteral("its parent %1 is transparent to the mouse")
                                          .arg(described(widget));
        if (widget->isWindow())
            break;
    }
    const QPoint point = aimedAt(target, at);
    if (!shownPart(target).contains(point))
        return QStringLiteral("it is scrolled out of view or clipped by its parent");
    if (const QString reason = blockedBy(target); !reason.isEmpty())
        return reason;
    const QWidget *window = target->window();
    const QPoint inWindow = target->mapTo(window, point);
    const QWidget *hit = window->childAt(inWindow);
    if (!hit)
        hit = window;
    if (hit != target && !target->isAncestorOf(hit))
        return QStringLiteral("it is covered by ") + described(hit);
    return {};
}

namespace {

// A click in a window the person was not using brings it to the front, as the window manager
// does, so that the keys typed next go there; a menu or a popup never takes the front. What
// the screen did meanwhile may have taken the target away or put something over it: the
// person then looks again.
void bringToFront(QWidget *target, QPoint at)
{
    QWidget *window = target->window();
    if (window->isActiveWindow() || window->windowType() == Qt::Popup)
        return;
    const QPointer<QWidget> alive(target);
    window->activateWindow();
    const bool active = QTest::qWaitForWindowActive(window);
    if (!alive)
        throw Unreachable("cannot click it: it went away while its window came to the front");
    if (!active)
        fail(QStringLiteral("click"), target,
            QStringLiteral("its window does not come to the front"));
    check(QStringLiteral("click"), target, at);
}

} // namespace

void click(QWidget *target, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    check(QStringLiteral("click"), target, at);
    bringToFront(target, at);
    const QPoint point = target->mapTo(target->window(), aimedAt(target, at));
    QTest::mouseClick(handleOf(target), button, modifiers, point);
}

void doubleClick(QWidget *target, QPoint at)
{
    check(QStringLiteral("double-click"), target, at);
    bringToFront(target, at);
    const QPoint point = target->mapTo(target->window(), aimedAt(target, at));
    QTest::mouseDClick(handleOf(target), Qt::LeftButton, {}, point);
}

void clickItem(QAbstractItemView *view, const QModelIndex &index)
{
    const QRect place = view->visualRect(index);
    if (place.isEmpty())
        fail(QStringLiteral("click the row of"), view, QStringLiteral("the row is not laid out"));
    click(view->viewport(), place.center());
}

namespace {

// The wheel turned by `notches` over `at` in `over`: up and down, or sideways with `across`.
void turnWheel(QWidget *over, int notches, QPoint at, bool across)
{
    if (!over || !over->isVisible())
        fail(QStringLiteral("turn the wheel over"), over, QStringLiteral("it is not shown"));
    QWidget *window = over->window();
    const QPointF inWindow = over->mapTo(window, aimedAt(over, at));
    QWindow *handle = handleOf(over);
    const QPoint angle = across ? QPoint(120 * notches, 0) : QPoint(0, 120 * notches);
    QWheelEvent turn(inWindow, handle->mapToGlobal(inWindow), QPoint(), angle, Qt::NoButton,
        QApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    // Only a spontaneous wheel event goes on to the parents when a widget leaves it, and
    // sendEvent makes every event it sends not spontaneous.
    qt_sendSpontaneousEvent(handle, &turn);
    QCoreApplication::processEvents();
}

} // namespace

void wheel(QWidget *over, int notches, QPoint at)
{
    turnWheel(over, notches, at, false);
}

void scrollTo(QWidget *target)
{
    // The scrolling areas around the target, the innermost first: a page, and in it a line
    // that scrolls sideways.
    QList<QAbstractScrollArea *> areas;
    for (QWidget *parent = target ? target->parentWidget() : nullptr; parent;
         parent = parent->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(parent);
        if (area && area->viewport()->isAncestorOf(target))
            areas.append(area);
    }
    if (areas.isEmpty())
        fail(QStringLiteral("scroll to"), target, QStringLiteral("nothing scrolls around it"));
    const QPointer<QWidget> alive(target);
    for (int turns = 0; turns < 500; ++turns) {
        if (!alive)
            throw Unreachable("cannot scroll to it: it went away while the page moved");
        // In view, and not under something floating over the page (its floating button): a
        // person scrolls a little further to bring it out from under it.
        const QString covered = whyNotClickable(target);
        const bool under = covered.startsWith(QStringLiteral("it is covered"));
        if (shownPart(target).contains(target->rect().center()) && !under)
            return;
        // The outermost area that does not yet show the target's middle turns first, up and
        // down before sideways, the wheel over what shows of it.
        bool moved = false;
        for (qsizetype index = areas.size() - 1; index >= 0 && !moved; --index) {
            QAbstractScrollArea *area = areas.at(index);
            QWidget *viewport = area->viewport();
            const QRect seen = shownPart(viewport);
            if (seen.isEmpty())
                continue;
            const QPoint middle = target->mapTo(viewport, target->rect().center());
            const bool down = under || middle.y() < seen.top() || middle.y() > seen.bottom();
            const bool across = !down && (middle.x() < seen.left() || middle.x() > seen.right());
            if (!down && !across)
                continue;
            QScrollBar *bar = down ? area->verticalScrollBar() : area->horizontalScrollBar();
            const int towards = down ? middle.y() : middle.x();
            const int from = down ? seen.top() : seen.left();
            // Where something under the pointer takes the wheel for itself (a line's own
            // scroll bar), a person moves the pointer to the page's side.
            const int row = seen.center().y();
            for (const QPoint aim :
                { seen.center(), QPoint(seen.left() + 2, row), QPoint(seen.right() - 2, row) }) {
                const int before = bar->value();
                turnWheel(viewport, towards < from && !under ? 1 : -1, aim, across);
                moved = bar->value() != before;
                if (moved)
                    break;
            }
        }
        if (!moved)
            fail(QStringLiteral("scroll to"), target,
                under ? covered : QStringLiteral("the wheel moves nothing"));
    }
    fail(QStringLiteral("scroll to"), target, QStringLiteral("still out of view after 500 turns"));
}

void bringIntoView(QWidget *target)
{
    const QString why = whyNotClickable(target);
    const bool hidden = why.startsWith(QStringLiteral("it is scrolled"))
        || why.startsWith(QStringLiteral("it is covered"));
    if (!hidden)
        return;
    for (const QWidget *parent = target->parentWidget(); parent; parent = parent->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent);
        if (area && area->viewport()->isAncestorOf(target)) {
            scrollTo(target);
            return;
        }
    }
}

void tap(QWidget *target)
{
    const QPointer<QWidget> alive(target);
    settle();
    if (target && !alive)
        throw Unreachable("cannot click it: it went away as the screen drew");
    bringIntoView(target);
    click(target);
}

QWidget *focused()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = focused();
    if (!target)
        throw Unreachable("cannot press a key: nothing has the keyboard focus");
    QTest::keyClick(target, key, modifiers);
    // A person sees the screen before the next key: what the key started (a list closing, a
    // window taking the focus back) is done by then.
    QCoreApplication::processEvents();
}

void type(const QString &text)
{
    QWidget *target = focused();
    if (!target)
        throw Unreachable("cannot type: nothing has the keyboard focus");
    // One key per character, accented ones included (Qt's own typing takes ASCII only); a
    // character outside the basic plane comes as one key with its two halves.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString typed = text.mid(i, length);
        const char16_t first = typed.at(0).toUpper().unicode();
        const auto key = length == 1 && first < 0x100 ? Qt::Key(first) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, target, key, typed, Qt::NoModifier);
        i += length - 1;
    }
}

void retype(QWidget *field, const QString &text)
{
    tap(field);
    if (focused() != field && !field->isAncestorOf(focused()))
        throw Unreachable("cannot type in the field: a click does not give it the keyboard focus");
    press(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        press(Qt::Key_Backspace);
    else
        type(text);
}

} // namespace toravel::test::person
