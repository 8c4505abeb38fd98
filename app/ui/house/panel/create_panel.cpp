/*
 * Asks for the name, place and number of rows of a new electrical panel, builds its record and
 * saves it. createPanel() leads: it opens the dialog, waits for the texts, passes them to
 * newPanel() and saves the result through the page part. The number of rows is not a text field,
 * so it travels beside the answer in a shared integer that the dialog's buttons change and
 * createPanel() reads after the wait.
 */
#include "ui/house/panel/create_panel.h"

#include "core/data_values.h"
#include "core/panel.h"
#include "data/orvo_controller.h"
#include "design.h"
#include "ui/components/controls.h"
#include "ui/components/dialogs.h"
#include "ui/components/tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace toravel {

QString rowCountText(int rows)
{
    return rows == 1 ? u"1 rangée"_s : u"%1 rangées"_s.arg(rows);
}

// Only builds the record; nothing is stored until createPanel() saves it. Both texts are trimmed
// first, so a name made of spaces counts as blank and gets the default title.
Entity newPanel(const OrvoController &controller, const QString &homeId, const QString &name,
    const QString &place, int rows)
{
    const QString title = name.trimmed();
    const QString location = place.trimmed();
    Json data = Json::object();
    data["title"] = (title.isEmpty() ? u"Tableau électrique"_s : title).toStdString();
    data["homeId"] = homeId.toStdString();
    if (!location.isEmpty())
        data["location"] = location.toStdString();
    data["autoNumber"] = true;
    Json list = Json::array();
    // The clamp holds whatever the caller passes: 0 rows gives one row and 20 gives twelve, so a
    // new panel is never without a row. Labels count from 1.
    for (int row = 1; row <= std::clamp(rows, 1, maxPanelRows); ++row) {
        list.push_back(Json { { "id", newUuid().left(8).toStdString() },
            { "label", u"Rangée %1"_s.arg(row).toStdString() } });
    }
    data["rows"] = std::move(list);
    return Entity::create(u"panel"_s, dataText(controller.user(), "id"), std::move(data),
        NewEntity { controller.householdId(), u"household"_s });
}

namespace {

// `first` tells that the home has no panel yet, and then the name field starts filled in. `rows`
// is both the starting count and the place where the user's choice is left.
FieldsDialog *panelDialog(QWidget *context, bool first, std::shared_ptr<int> rows)
{
    // The order of the fields is fixed by the two starting texts below: 0 is the name, 1 the
    // place. createPanel() reads the answer in that same order.
    const auto build = [rows](FieldsDialog &dialog, const QList<QLineEdit *> &fields) {
        dialog.setMinimumWidth(400);
        QVBoxLayout *column
            = dialogColumn(dialog, u"Nouveau tableau électrique"_s, u"newPanelTitle"_s);
        const auto caption = [&](const QString &text, QLineEdit *field) {
            QLabel *label = plainLabel(text, TextStyle::labelLarge);
            label->setBuddy(field);
            column->addWidget(label);
            column->addWidget(field);
        };
        caption(u"Nom"_s, fields.at(0));
        fields.at(1)->setPlaceholderText(u"Entrée, garage…"_s);
        caption(u"Emplacement"_s, fields.at(1));
        fields.at(0)->setFocus();
        column->addWidget(plainLabel(u"Combien de rangées compte-t-il ?"_s));

        auto *line = new QHBoxLayout;
        QAbstractButton *fewer
            = makeIconButton(u"remove"_s, u"Une rangée de moins"_s, u"fewerRows"_s);
        QAbstractButton *more = makeIconButton(u"add"_s, u"Une rangée de plus"_s, u"moreRows"_s);
        fewer->setProperty("outlined", true);
        more->setProperty("outlined", true);
        auto *count = new QLabel;
        count->setObjectName(u"rowCount"_s);
        count->setFont(interfaceFont(17, QFont::Bold));
        count->setAlignment(Qt::AlignCenter);
        line->addWidget(fewer);
        line->addWidget(count, 1);
        line->addWidget(more);
        column->addLayout(line);
        // Brings the label and both buttons in line with the count: at 1 "fewer" is disabled, at
        // 12 "more" is. The widgets are captured as pointers because the clicks come long after
        // this function has returned.
        const auto show = [rows, fewer, more, count] {
            count->setText(rowCountText(*rows));
            fewer->setEnabled(*rows >= 2);
            more->setEnabled(*rows <= maxPanelRows - 1);
        };
        // The count changes before show() reads it. The bounds are applied here too, so the range
        // 1 to 12 does not rest on the buttons' enabled state alone.
        QObject::connect(fewer, &QAbstractButton::clicked, count, [rows, show] {
            *rows = std::max(*rows - 1, 1);
            show();
        });
        QObject::connect(more, &QAbstractButton::clicked, count, [rows, show] {
            *rows = std::min(*rows + 1, maxPanelRows);
            show();
        });
        // Needed once by hand, as the label is still empty and no click has happened yet.
        show();
        QLabel *later
            = plainLabel(u"Vous pourrez en ajouter ou en retirer ensuite."_s, TextStyle::bodySmall);
        later->setProperty("textStyle", u"muted"_s);
        column->addWidget(later);
        QPushButton *create = addDialogActions(
            dialog, *column, u"Créer"_s, u"newPanelCancel"_s, u"newPanelCreate"_s)
                                  .action;
        QObject::connect(create, &QPushButton::clicked, &dialog, &QDialog::accept);
    };
    // With a first panel the user can accept "Tableau principal" as it stands; for a later one the
    // name starts empty, and newPanel() supplies a title if it stays so.
    return new FieldsDialog(
        { first ? u"Tableau principal"_s : QString(), QString() }, build, context);
}

} // namespace

QCoro::Task<std::optional<Entity>> createPanel(PagePart from, QString homeId)
{
    const PageContext &page = from.context();
    if (!from.widget() || !page.hasController())
        co_return std::nullopt;
    // Three rows to begin with. The count is shared rather than held by the dialog, since it is
    // read after the wait, when the dialog may already be destroyed.
    auto rows = std::make_shared<int>(3);
    const QPointer<FieldsDialog> dialog
        = panelDialog(from.widget(), panelsOf(page.controller(), homeId).isEmpty(), rows);
    auto answering = acceptedTexts(dialog);
    const std::optional<QStringList> answer = co_await answering;
    // No answer means a cancelled dialog. The widget and the controller are checked again because
    // either may have gone while the dialog was open; nothing is saved then.
    if (!answer || !from.widget() || !page.hasController())
        co_return std::nullopt;
    const QStringList &texts = *answer;
    Entity panel = newPanel(page.controller(), homeId, texts.at(0), texts.at(1), *rows);
    // The lambda saves its own copy of the record, and the caller gets the same one back. As a
    // refused save throws at the co_await, the return is reached only once the save has succeeded.
    auto saving = from.attemptingInline(
        [panel](OrvoController &controller) { return controller.save(panel); });
    co_await saving;
    co_return panel;
}

} // namespace toravel
