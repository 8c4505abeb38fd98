#pragma once

#include <QString>

QT_BEGIN_NAMESPACE
class QComboBox;
class QWidget;
QT_END_NAMESPACE

namespace toravel {

// What a screen reader says for a control that paints itself. Such controls are built by the
// dozen, and naming one through QWidget::setAccessibleName makes Qt build and cache its
// accessible object there and then, reader or not: that cost a list more than painting it.
// A control that derives from Spoken (after its QWidget base) and calls listen() in its
// constructor is described only when a reader, or a test, first asks for it. Buttons answer
// as buttons, with their press action; other controls as text.
class Spoken {
public:
    Spoken() = default;
    Spoken(const Spoken &) = delete;
    Spoken &operator=(const Spoken &) = delete;
    virtual ~Spoken() = default;

    virtual QString spokenName() const = 0;
    virtual QString spokenDescription() const { return {}; }

protected:
    friend void nameDropDown(QComboBox *box, const QString &label);
    // Makes the application describe Spoken controls; once, whatever the number of calls.
    static void listen();
    // Tells a reader, when one runs, that the name of `self` changed.
    static void nameChanged(QWidget *self);
};

// Names a drop-down by its label: a reader hears "Concerne", then the value chosen.
void nameDropDown(QComboBox *box, const QString &label);

// What a reader hears as the name of `widget` (empty when it has no accessible object).
QString spokenName(const QWidget *widget);
// And as its description.
QString spokenDescription(const QWidget *widget);

} // namespace toravel
