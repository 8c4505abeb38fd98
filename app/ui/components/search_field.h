#pragma once

#include <QFrame>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QLineEdit;
QT_END_NAMESPACE

namespace toravel {

// A search field: a magnifier before the text and, once something is typed, "Effacer" after
// it, which empties the field and leaves the focus in it.
class SearchField : public QFrame {
    Q_OBJECT
public:
    // `hint` is shown while the field is empty and names it for assistive technologies.
    explicit SearchField(const QString &hint, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *edit() const { return _edit; }
    QAbstractButton *clearButton() const { return _clear; }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QLineEdit *_edit;
    QAbstractButton *_clear;
};

} // namespace toravel
