#include "ui/forms/suggest_field.h"

#include "core/entity.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>

namespace toravel {

SuggestField::SuggestField(const QString &caption, const QString &hint, bool dense,
    std::function<QStringList()> suggestions, QWidget *parent)
    : CaptionedField({ .caption = caption, .hint = hint, .dense = dense }, parent)
    , _suggestions(std::move(suggestions))
    , _model(new QStringListModel(this))
    , _completer(new QCompleter(_model, this))
{
    // The filtering is ours (folded, anywhere in the text): the completer only shows.
    _completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    _completer->setMaxVisibleItems(8);
    _completer->setWidget(edit());
    // Framed and lettered as the field it completes (the style sheet draws it).
    _completer->popup()->setObjectName(QStringLiteral("suggestions"));
    _completer->popup()->setMaximumHeight(280);
    connect(_completer, qOverload<const QString &>(&QCompleter::activated), this,
        [this](const QString &text) {
            edit()->setText(text);
            // setText does not count as an edit: the bound editor learns it here.
            Q_EMIT edit()->textEdited(text);
        });
    connect(edit(), &QLineEdit::textEdited, this, [this] { offer(); });
    edit()->installEventFilter(this);
    // Seen before the completer's own handling of the keys its list takes.
    _completer->popup()->installEventFilter(this);
}

QStringList SuggestField::matching(const QStringList &suggestions, const QString &typed)
{
    const QString folded = fold(typed.trimmed());
    QStringList shown;
    for (const QString &suggestion : suggestions) {
        if (shown.size() >= maxShown)
            break;
        if (folded.isEmpty() || fold(suggestion).contains(folded))
            shown.append(suggestion);
    }
    return shown;
}

QStringList SuggestField::shown() const
{
    return _model->stringList();
}

void SuggestField::offer()
{
    _model->setStringList(matching(_suggestions ? _suggestions() : QStringList(), text()));
    if (!edit()->hasFocus() || _model->rowCount() == 0) {
        _completer->popup()->hide();
        return;
    }
    // As wide as the field, under it.
    _completer->popup()->setFont(edit()->font());
    _completer->complete(edit()->rect());
}

bool SuggestField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit() && event->type() == QEvent::FocusIn) {
        // When the person goes to the field; not when a form opens on it or the focus comes
        // back from the list, which would cover the form unasked.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
            || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            offer();
    }
    if (watched == _completer->popup() && event->type() == QEvent::KeyPress) {
        // The list opens as soon as the field has the focus: Tab, and Return while no
        // suggestion is picked in it with the arrows, are the field's, not the list's (the
        // completer would take the first suggestion). Sent on to the field, they move on or
        // submit as in any field.
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        const bool picked = _completer->popup()->selectionModel()->hasSelection();
        if (tab || (enter && !picked)) {
            _completer->popup()->hide();
            QCoreApplication::sendEvent(edit(), event);
            return true;
        }
    }
    return CaptionedField::eventFilter(watched, event);
}

} // namespace toravel
