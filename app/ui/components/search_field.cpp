/*
 * Lays out a glyph, a line edit and a clear button in one frame. Typing, setText and the clear
 * button all change the line edit's text, so they share one path: its textChanged handler shows or
 * hides the button, then emits the field's own signal.
 */
#include "ui/components/search_field.h"

#include "design.h"
#include "ui/components/controls.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace toravel {

using namespace Qt::StringLiterals;

SearchField::SearchField(const QString &hint, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(u"searchField"_s);
    setProperty("search", true);
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(gap::medium, 0, gap::tiny, 0);
    row->setSpacing(gap::small);
    row->addWidget(new Glyph(u"search"_s, &Palette::muted, 22, this));
    _edit = new QLineEdit(this);
    _edit->setObjectName(u"searchText"_s);
    _edit->setPlaceholderText(hint);
    _edit->setAccessibleName(hint);
    row->addWidget(_edit, 1);
    _clear = makeIconButton(u"close"_s, u"Effacer"_s, u"searchClear"_s, this);
    // The edit starts empty and has sent no textChanged yet, so the button is hidden by hand.
    _clear->hide();
    row->addWidget(_clear);
    setFocusProxy(_edit);
    connect(_clear, &QAbstractButton::clicked, this, [this] {
        _edit->clear();
        _edit->setFocus(Qt::OtherFocusReason);
    });
    connect(_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        _clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
}

QString SearchField::text() const
{
    return _edit->text();
}

void SearchField::setText(const QString &text)
{
    // Setting the text already there emits no textChanged.
    _edit->setText(text);
}

} // namespace toravel
