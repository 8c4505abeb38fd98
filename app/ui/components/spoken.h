#pragma once

#include <QRect>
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

// A list whose delegate paints buttons in its rows ("Reporter", "Marquer comme fait"): a reader
// hears it as a list of its rows, each holding its buttons by name, and presses them as it
// would widgets. Rows are counted as the view counts them; `button` -1 is the row itself.
class SpokenRows : public Spoken {
public:
    virtual int spokenRowCount() const = 0;
    virtual QString spokenRowName(int row) const = 0;
    virtual QString spokenRowDescription(int row) const = 0;
    // A row that opens nothing (a heading) is heard as text.
    virtual bool spokenRowOpens(int row) const = 0;
    virtual int spokenButtonCount(int row) const = 0;
    virtual QString spokenButtonName(int row, int button) const = 0;
    virtual bool spokenButtonEnabled(int row, int button) const = 0;
    // In the coordinates of the list widget.
    virtual QRect spokenRect(int row, int button) const = 0;
    virtual bool spokenFocus(int row, int button) const = 0;
    virtual void pressSpoken(int row, int button) = 0;
    // Changes whenever the rows do: what a reader was given of the former rows is let go.
    virtual quint64 spokenRowsVersion() const = 0;
};

// Names a drop-down by its label: a reader hears "Concerne", then the value chosen.
void nameDropDown(QComboBox *box, const QString &label);

// What a reader hears as the name of `widget` (empty when it has no accessible object).
QString spokenName(const QWidget *widget);
// And as its description.
QString spokenDescription(const QWidget *widget);

} // namespace toravel
