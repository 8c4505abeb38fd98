#pragma once

#include "ui/forms/form_inputs.h"

#include <QStringList>

#include <functional>

QT_BEGIN_NAMESPACE
class QCompleter;
class QStringListModel;
QT_END_NAMESPACE

namespace toravel {

// A text field offering suggestions while it has focus: those whose folded form holds the
// folded text typed (all of them while nothing is typed), in their order, 40 at most, in a
// list at most 420 by 280 beneath it. Choosing one replaces the text. The list opens when the
// person goes to the field or types, not when a form merely starts there.
class SuggestField : public CaptionedField {
    Q_OBJECT
public:
    static constexpr int maxShown = 40;

    SuggestField(const QString &caption, const QString &hint, bool dense,
        std::function<QStringList()> suggestions, QWidget *parent = nullptr);

    // The suggestions offered for a text.
    static QStringList matching(const QStringList &suggestions, const QString &typed);
    QStringList shown() const;
    // Fills the list for the current text and opens it.
    void offer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QStringList()> _suggestions;
    QStringListModel *_model;
    QCompleter *_completer;
};

} // namespace toravel
