#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
QT_END_NAMESPACE

namespace toravel {

class FlowLayout;
class TextEditor;

// The inputs of the entry forms that the shared controls lack, each built once: a captioned
// text field (one line or several, normal or dense), a captioned drop-down, radio choices,
// choice chips with a free "Autre" value, a row of chips, and the time picker. A field bound
// to a TextEditor follows it both ways without ever losing its focus or cursor.

// A French label: the space before "?", "!", ":" and ";" becomes a non-breaking one, so the
// sign never wraps alone onto a line of its own.
QString frenchSpacing(const QString &text);

// Binds an edit to a text editor both ways: each edit writes the text and selection into the
// editor, and a change of the editor from elsewhere replaces the edit's text (keeping the
// focus). The binding ends with either object.
void bindText(QLineEdit *edit, TextEditor *editor);
void bindText(QPlainTextEdit *edit, TextEditor *editor);

// A captioned text field: caption above, the edit with its hint, an optional unit after it,
// and an optional line of help beneath. Dense fields are smaller and tighter.
class CaptionedField : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString caption;
        QString hint; // the placeholder
        QString suffix; // a unit after the value
        QString help; // a line beneath the field
        bool dense = false;
        bool multiline = false;
        int lines = 3; // the first height of a multi-line field; it grows to 6
    };
    explicit CaptionedField(Fields fields, QWidget *parent = nullptr);

    // The height of a one-line field as the style draws it: the fields that are not text ones
    // (a date, a time) stand as tall.
    static int lineHeight(bool dense);

    // Follows the editor both ways from now on.
    void bind(TextEditor *editor);
    QString text() const;
    QLineEdit *edit() const { return _edit; } // null when multi-line
    QPlainTextEdit *area() const { return _area; } // null when one line
    QWidget *input() const;
    QLabel *caption() const { return _caption; }

Q_SIGNALS:
    // The user changed the text.
    void edited();

private:
    void fitLines();

    QLabel *_caption = nullptr;
    QLineEdit *_edit = nullptr;
    QPlainTextEdit *_area = nullptr;
    int _lines;
};

// A captioned drop-down over (value, label) items. setItems keeps the list as it is when
// neither the items nor the value changed, so an open list is not rebuilt under the user.
class CaptionedDropDown : public QWidget {
    Q_OBJECT
public:
    using Items = QList<QPair<QString, QString>>;

    CaptionedDropDown(const QString &caption, bool dense = false, QWidget *parent = nullptr);

    // Shows the items with `value` selected; a value not among them shows no selection.
    void setItems(const Items &items, const std::optional<QString> &value);
    std::optional<QString> value() const;
    QComboBox *box() const { return _box; }
    // A line of help under the list (hidden when empty), two lines at most.
    void setHelp(const QString &help);

Q_SIGNALS:
    // The user chose an item.
    void chosen(const QString &value);

private:
    QComboBox *_box;
    QLabel *_help;
    Items _items;
};

// One radio button of RadioChoices; its description, when it has one, is written under it
// and wraps, so that a long one never widens the dialog.
struct RadioChoice {
    QString value;
    QString label;
    QString description = {};
};

// One choice among a few, as radio buttons under a caption (the roles of an invitation).
class RadioChoices : public QWidget {
    Q_OBJECT
public:
    RadioChoices(const QString &caption, const QList<RadioChoice> &choices, const QString &current,
        QWidget *parent = nullptr);

    QString value() const;
    void setValue(const QString &value);
    QAbstractButton *button(const QString &value) const;

Q_SIGNALS:
    void chosen(const QString &value);

private:
    QButtonGroup *_group;
    QStringList _values;
};

// What one chip of a ChipRow shows.
struct ChipItem {
    QString text;
    bool checked = false;
    bool checkable = true;
    QString icon; // a glyph before the text
    QString objectName;
    QString aside; // a small remark beneath the text

    friend bool operator==(const ChipItem &, const ChipItem &) = default;
};

// Chips wrapping onto as many lines as they need. setChips only changes the checked marks
// when the chips are the same, so a chip keeps its focus; tapped(i) reports a tap, and the
// owner decides what is checked.
class ChipRow : public QWidget {
    Q_OBJECT
public:
    explicit ChipRow(QWidget *parent = nullptr);

    void setChips(const QList<ChipItem> &chips);
    int count() const { return int(_chips.size()); }
    QAbstractButton *chip(int index) const;
    // The chip with that text; null when none.
    QAbstractButton *chip(const QString &text) const;
    QStringList texts() const;

Q_SIGNALS:
    void tapped(int index);

private:
    FlowLayout *_flow;
    QList<ChipItem> _items;
    QList<QAbstractButton *> _chips;
};

// Choice chips of which at most one is chosen, with a free value typed after them (hint
// "Autre"): choosing a chip empties the free value; typing a value unselects the chips.
class FreeChoices : public QWidget {
    Q_OBJECT
public:
    FreeChoices(const QString &caption, const QList<QPair<QString, QString>> &choices,
        QWidget *parent = nullptr);

    // The chosen key, or the trimmed free text, or none.
    std::optional<QString> value() const;
    void setValue(const std::optional<QString> &value);
    ChipRow *chips() const { return _chips; }
    QLineEdit *other() const { return _other; }

Q_SIGNALS:
    void changed();

private:
    void showValue(const std::optional<QString> &value);

    QList<QPair<QString, QString>> _choices;
    ChipRow *_chips;
    QLineEdit *_other;
};

// The time picker: hours and minutes on 24 hours, opened on `initial`; none when cancelled.
QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial);

} // namespace toravel
