#include "ui/components/spoken.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace toravel {

namespace {

// A name set on the widget itself, as setAccessibleName does, comes first. The control is
// looked up at each question: while it is being destroyed it is no longer one.
QString textOf(QAccessible::Text kind, const QWidget *widget)
{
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
        if (kind == QAccessible::Name)
            return button()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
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
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expanded = box()->view()->isVisible();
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

QAccessibleInterface *describe(const QString &, QObject *object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *box = qobject_cast<QComboBox *>(widget); box && !box->accessibleName().isEmpty())
        return new NamedDropDown(box);
    if (dynamic_cast<const Spoken *>(widget) == nullptr)
        return nullptr;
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

void nameDropDown(QComboBox *box, const QString &label)
{
    // Before the name: naming builds the accessible object, and the first one built stays.
    Spoken::listen();
    box->setAccessibleName(label);
}

void Spoken::nameChanged(QWidget *self)
{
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
