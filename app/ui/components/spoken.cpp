/*
 * Answers a screen reader's questions about controls that paint themselves and about labelled
 * drop-downs, through a factory that Spoken::listen installs in Qt's accessibility layer. The
 * factory chooses an interface by the widget's type, and that interface reads its answers from the
 * live widget at each question. Lists go further: they hand out items for painted rows and
 * buttons, which have no widget of their own, and drop them once the list's version number moves
 * on. The factory has to be installed before Qt first builds a widget's interface, since Qt keeps
 * the one it built.
 */
#include "ui/components/spoken.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QPointer>

namespace toravel {

namespace {

// A name set on the widget itself, as setAccessibleName does, comes first. The control is
// looked up at each question: while it is being destroyed it is no longer one.
QString textOf(QAccessible::Text kind, const QWidget *widget)
{
    // Spoken is not a QObject, so the cast goes across from the QWidget base to the Spoken base,
    // and gives null for a widget without one.
    const auto *spoken = dynamic_cast<const Spoken *>(widget);
    switch (kind) {
    case QAccessible::Name:
        if (!widget->accessibleName().isEmpty() || spoken == nullptr)
            return widget->accessibleName();
        return spoken->spokenName();
    case QAccessible::Description:
        if (!widget->accessibleDescription().isEmpty() || spoken == nullptr)
            return widget->accessibleDescription();
        return spoken->spokenDescription();
    default:
        return {};
    }
}

// Serves a Spoken control that is neither a list nor a button. Kinds of text that textOf leaves
// empty, such as the value, come from Qt's own answer.
class SpokenWidget : public QAccessibleWidget {
public:
    explicit SpokenWidget(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const QString text = textOf(kind, widget());
        return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
    }
};

class SpokenButton : public QAccessibleWidget {
public:
    // The role is settled here, once, while state() and actionNames() read isCheckable() at each
    // question: a button has to be made checkable before its interface is built to be heard as a
    // check box.
    explicit SpokenButton(QAbstractButton *button)
        : QAccessibleWidget(
            button, button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const QString text = textOf(kind, widget());
        if (!text.isEmpty())
            return text;
        // With no accessible name and an empty spokenName(), the label of the button still names
        // it.
        if (kind == QAccessible::Name)
            return button()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        // The base class knows only what holds for a widget, such as enabled or focused; what
        // makes it a button is added on top.
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(button()->isCheckable() ? toggleAction() : pressAction());
        return names;
    }

    void doAction(const QString &action) override
    {
        if (!widget()->isEnabled())
            return;
        // Either name is taken, whichever actionNames() offered. click() goes the way of a user's
        // click, so a checkable button toggles and its signals are sent.
        if (action == pressAction() || action == toggleAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// Qt names a drop-down on this desktop by its current value, leaving its label to a relation
// that readers do not all follow: "Rien de particulier" is heard, not "Concerne". This one
// answers its label as its name and its value as its value, its list as its child.
class NamedDropDown : public QAccessibleWidget {
public:
    explicit NamedDropDown(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            // describe() gives this interface only to boxes whose accessible name is set, so Qt's
            // naming by the current value is not needed here.
            return box()->accessibleName();
        case QAccessible::Value:
            return box()->currentText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Compared by the object described, not by the interface's address: the view is what
        // identifies the child.
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expanded = box()->view()->isVisible();
        // Kept the opposite of expanded, so that a reader is never told both or neither.
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override
    {
        return box()->isEnabled() ? QStringList { showMenuAction(), pressAction() }
                                  : QStringList {};
    }

    void doAction(const QString &action) override
    {
        if (box()->isEnabled() && (action == showMenuAction() || action == pressAction()))
            box()->showPopup();
    }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

class SpokenRowsList;

// A row of a SpokenRows list, or one button of a row (`button` not -1).
class SpokenRowItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // `version` is the list's at the time the item is made. It ties the item to those rows:
    // without it, an item for row 2 would speak for whatever row stands at 2 after a change.
    SpokenRowItem(QWidget *list, quint64 version, int row, int button)
        : _list(list)
        , _version(version)
        , _row(row)
        , _button(button)
    {
    }

    bool isValid() const override
    {
        const SpokenRows *rows = this->rows();
        // The order matters: the row is checked before its buttons are counted. With 3 rows, an
        // item for row 3 stops at the row test and spokenButtonCount(3) is not called.
        return rows && rows->spokenRowsVersion() == _version && _row < rows->spokenRowCount()
            && (_button < 0 || _button < rows->spokenButtonCount(_row));
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _list ? _list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Null means that no button lies under the point, which then belongs to the row itself. A
        // button has no children, so the loop does not run for one.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *button = child(i);
            if (button && button->rect().contains(x, y))
                return button;
        }
        return nullptr;
    }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override
    {
        return _button < 0 && isValid() ? rows()->spokenButtonCount(_row) : 0;
    }
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return _button < 0 ? rows()->spokenRowName(_row)
                               : rows()->spokenButtonName(_row, _button);
        if (kind == QAccessible::Description && _button < 0)
            return rows()->spokenRowDescription(_row);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // spokenRect() answers in the list's coordinates and a reader expects those of the screen.
        // Only the corner is moved; the size stays.
        const QRect place = rows()->spokenRect(_row, _button);
        return QRect(_list->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override
    {
        if (_button >= 0)
            return QAccessible::Button;
        return isValid() && rows()->spokenRowOpens(_row) ? QAccessible::ListItem
                                                         : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // A stale item says so in its state, and leaves focusable unset, which also takes away its
        // press action.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool enabled = _button < 0 || rows()->spokenButtonEnabled(_row, _button);
        state.disabled = !enabled;
        // A row counts as enabled but takes the focus only if it opens something; a button takes
        // it only while enabled. A heading is therefore neither focusable nor pressed.
        state.focusable = enabled && (_button >= 0 || rows()->spokenRowOpens(_row));
        state.focused = state.focusable && _list->hasFocus() && rows()->spokenFocus(_row, _button);
        // Both rectangles are in the list's coordinates. A hidden list has an empty visible
        // region, so its items are all off screen.
        const QRect shown = _list->visibleRegion().boundingRect();
        state.offscreen = !shown.intersects(rows()->spokenRect(_row, _button));
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed: the action interface is the second base, at another address than
        // `this`, and a void pointer loses the type that would correct it.
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }
    QStringList actionNames() const override
    {
        return state().focusable ? QStringList { pressAction() } : QStringList {};
    }
    void doAction(const QString &action) override
    {
        // focusable is true only for a valid item, so rows() is not null here and the row and
        // button are within range.
        if (action == pressAction() && state().focusable)
            rows()->pressSpoken(_row, _button);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    SpokenRows *rows() const { return _list ? dynamic_cast<SpokenRows *>(_list.data()) : nullptr; }

    QPointer<QWidget> _list;
    quint64 _version;
    int _row;
    int _button;
};

// The list itself: its rows are built when a reader first asks for them, kept while the rows
// stay the same, and let go when they change.
class SpokenRowsList : public QAccessibleWidget {
public:
    explicit SpokenRowsList(QWidget *list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }
    // The items are registered with Qt, which would keep them after the list's interface is gone.
    ~SpokenRowsList() override { forget(); }

    QString text(QAccessible::Text kind) const override
    {
        const QString text = textOf(kind, widget());
        return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
    }
    // A list that is also a button (a line of boxes that shows its row) is pressed as one.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (button() && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &action) override
    {
        if (button() && widget()->isEnabled() && action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

    int childCount() const override { return rows()->spokenRowCount(); }
    QAccessibleInterface *child(int index) const override { return item(index, -1); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Looks only among items already made, and makes none. The key {2, -1} is row 2 and gives
        // 2; {2, 0} is its first button and is passed over.
        for (auto kept = _kept.cbegin(); kept != _kept.cend(); ++kept) {
            if (kept.key().second < 0 && QAccessible::accessibleInterface(*kept) == child)
                return kept.key().first;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Makes the item of each row down to the one under the point, since the place is asked of
        // the item.
        for (int row = 0; row < childCount(); ++row) {
            QAccessibleInterface *item = child(row);
            if (item && item->rect().contains(x, y))
                return item;
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        for (int row = 0; row < childCount(); ++row) {
            // Starts at -1 to try the row before its buttons: a row with two buttons is asked for
            // -1, 0 and 1. Only the place that has the focus gets an item.
            for (int button = -1; button < rows()->spokenButtonCount(row); ++button) {
                if (rows()->spokenFocus(row, button))
                    return item(row, button);
            }
        }
        return nullptr;
    }

    // The one place where items are made, so that a row or button keeps the same interface as long
    // as the version holds. Gives null out of range; `button` -1 asks for the row.
    QAccessibleInterface *item(int row, int button) const
    {
        if (row < 0 || row >= childCount() || button >= rows()->spokenButtonCount(row))
            return nullptr;
        const quint64 version = rows()->spokenRowsVersion();
        if (version != _version) {
            // Deletes the items of the former rows before any new one is kept, so a pointer to an
            // item must not be held across a change of version.
            forget();
            _version = version;
        }
        const QPair<int, int> key { row, button };
        if (const auto kept = _kept.constFind(key); kept != _kept.cend())
            return QAccessible::accessibleInterface(*kept);
        auto *made = new SpokenRowItem(widget(), version, row, button);
        // Registering hands the item over to Qt's cache. Only its id is kept here, and forget()
        // has to give it back for the item to be deleted.
        _kept.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    // The counterpart of indexOfChild() for the buttons of one row, used by SpokenRowItem; the
    // row's own item, under -1, is left out.
    int indexOf(const QAccessibleInterface *button, int row) const
    {
        for (auto kept = _kept.cbegin(); kept != _kept.cend(); ++kept) {
            if (kept.key().first == row && kept.key().second >= 0
                && QAccessible::accessibleInterface(*kept) == button)
                return kept.key().second;
        }
        return -1;
    }

private:
    SpokenRows *rows() const { return dynamic_cast<SpokenRows *>(widget()); }
    QAbstractButton *button() const { return qobject_cast<QAbstractButton *>(widget()); }
    void forget() const
    {
        for (const QAccessible::Id id : std::as_const(_kept))
            QAccessible::deleteAccessibleInterface(id);
        _kept.clear();
    }

    // Mutable because Qt asks for children through const methods, which fill these on the way.
    mutable QHash<QPair<int, int>, QAccessible::Id> _kept;
    mutable quint64 _version = 0;
};

QAccessibleInterface *SpokenRowItem::parent() const
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(_list.data());
    if (_button < 0 || !list)
        return list;
    // A button's parent is its row, and a row's parent is the list. The cast relies on describe()
    // giving a SpokenRowsList to each widget that is a SpokenRows.
    return static_cast<SpokenRowsList *>(list)->item(_row, -1);
}

QAccessibleInterface *SpokenRowItem::child(int index) const
{
    if (_button >= 0 || !isValid())
        return nullptr;
    auto *list = static_cast<SpokenRowsList *>(QAccessible::queryAccessibleInterface(_list.data()));
    return list ? list->item(_row, index) : nullptr;
}

int SpokenRowItem::indexOfChild(const QAccessibleInterface *child) const
{
    if (_button >= 0 || !isValid())
        return -1;
    auto *list = static_cast<SpokenRowsList *>(QAccessible::queryAccessibleInterface(_list.data()));
    return list ? list->indexOf(child, _row) : -1;
}

// The class name Qt passes is ignored, as the object itself decides. Null leaves the object to
// Qt's other factories; an interface returned belongs to Qt.
QAccessibleInterface *describe(const QString &, QObject *object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Comes before the Spoken test because a plain QComboBox is not Spoken. One without a name
    // keeps Qt's own description.
    if (auto *box = qobject_cast<QComboBox *>(widget); box && !box->accessibleName().isEmpty())
        return new NamedDropDown(box);
    if (dynamic_cast<const Spoken *>(widget) == nullptr)
        return nullptr;
    // Lists come before buttons: a widget that is both has to expose its rows, and SpokenRowsList
    // still offers the press.
    if (dynamic_cast<const SpokenRows *>(widget))
        return new SpokenRowsList(widget);
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return new SpokenButton(button);
    return new SpokenWidget(widget);
}

// What a reader hears of `widget`. Asking builds the accessible object, which leaves the
// widget as it is.
QString spokenText(const QWidget *widget, QAccessible::Text kind)
{
    QAccessibleInterface *described
        = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget));
    return described ? described->text(kind) : QString();
}

} // namespace

void Spoken::listen()
{
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    Q_UNUSED(installed);
}

// An empty label leaves the box to Qt's description, since describe() looks for a name.
void nameDropDown(QComboBox *box, const QString &label)
{
    // Before the name: naming builds the accessible object, and the first one built stays.
    Spoken::listen();
    box->setAccessibleName(label);
}

void Spoken::nameChanged(QWidget *self)
{
    // Sending the event would build the accessible object even with no reader running, the very
    // cost that Spoken puts off.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(self, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QString spokenName(const QWidget *widget)
{
    return spokenText(widget, QAccessible::Name);
}

QString spokenDescription(const QWidget *widget)
{
    return spokenText(widget, QAccessible::Description);
}

} // namespace toravel
