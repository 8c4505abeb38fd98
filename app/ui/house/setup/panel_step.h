#pragma once

#include "ui/components/page_section.h"
#include "ui/house/panel/panel_colors.h"
#include "ui/house/setup/panel_draft.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QBoxLayout;
class QLabel;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {
class CaptionedField;
namespace panel_drawing {
class PanelBoard;
}
} // namespace toravel

// The wizard's panel step: the panel drawn row by row over the draft the wizard keeps, or,
// once the home has a panel, a word that it is described and a preview of each panel.
namespace toravel::setup {

// The content of the step. The view redraws itself in place after each change (the text
// fields keep their focus while the header follows them), so it never needs `redraw`; the
// wizard's own redraw rebuilds it from the draft, which holds everything it shows.
QWidget *panelStepContent(const PageContext &page, PanelDraft &draft, const QString &homeId,
    std::function<void()> redraw, QWidget *parent);

// The card that says the home's panel is already described, with a preview of each panel.
QWidget *describedPanelCard(const RecordSource &source, const QString &homeId, QWidget *parent);

// "3 modules · 1 différentiel · Q1 à Q2", or "Aucun module pour l’instant".
QString panelSummary(const PanelDraft &draft);

// Where a module of the draft sits now.
struct ModulePlace {
    PanelRowDraft *row = nullptr;
    ItemDraft *module = nullptr;
    qsizetype rowIndex = -1;
    qsizetype index = -1;
};
// Nothing when the module is in no row any more.
std::optional<ModulePlace> placeOf(const PanelDraft &draft, const QString &moduleId);

// The step drawn over the draft: the introduction, then the card with its header, the two
// text fields, the board and the footer.
class PanelStep : public QWidget, public PageSection {
    Q_OBJECT
public:
    // The card is wide enough for the two fields side by side from this width; the board
    // draws smaller in a window narrower than `narrowWindow`.
    static constexpr int fieldsSideBySide = 520;
    static constexpr int narrowWindow = 600;

    PanelStep(const PageContext &page, PanelDraft &draft, QWidget *parent = nullptr);
    // Closes the sheet still open: its inputs edit the draft, which may not outlive the step.
    ~PanelStep() override;

    PanelDraft &draft() const { return _draft; }
    panel_drawing::PanelBoard *board() const { return _board; }
    QLabel *nameLabel() const { return _name; }
    QLabel *summaryLabel() const { return _summary; }
    CaptionedField *titleField() const { return _titleField; }
    CaptionedField *locationField() const { return _locationField; }
    bool fieldsStacked() const;
    qreal zoom() const { return _zoom; }
    // The key the view gave the module the first time it drew it; -1 before that.
    int keyOf(const QString &moduleId) const { return _keys.value(moduleId, -1); }
    // Each residual-current switch of the draft with its own colour, in board order.
    ProtectorColors groups() const;

    // Draws the header and the board again from the draft.
    void refresh() override;

    // Asks for a device, puts a module of it into the row (at its end without `at`), then
    // opens its sheet.
    QCoro::Task<> add(QString rowId, std::optional<qsizetype> at);
    // The sheet of the module, until it closes.
    QCoro::Task<> edit(QString moduleId);
    // "up", "down" or "remove" on the row at that place.
    QCoro::Task<> rowAction(QString rowId, QString action);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void redrawHeader();
    void redrawBoard();
    void fitToWidth();
    QWidget *rowMenu(int index);

    PanelDraft &_draft;
    QHash<QString, int> _keys;
    int _nextKey = 0;
    qreal _zoom = 0.9;
    QWidget *_card = nullptr;
    QLabel *_name = nullptr;
    QLabel *_summary = nullptr;
    QBoxLayout *_fields = nullptr;
    CaptionedField *_titleField = nullptr;
    CaptionedField *_locationField = nullptr;
    QVBoxLayout *_boardSlot = nullptr;
    QPointer<QWidget> _boardArea;
    QPointer<QWidget> _sheet;
    bool _redrawQueued = false;
    panel_drawing::PanelBoard *_board = nullptr;
};

} // namespace toravel::setup
