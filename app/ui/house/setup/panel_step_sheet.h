#pragma once

#include "ui/house/panel/panel_colors.h"
#include "ui/house/setup/panel_draft.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QVBoxLayout;
QT_END_NAMESPACE

namespace toravel {
class DraftControl;
}

// What the panel step asks about one module: which device to add, then the module's sheet.
namespace toravel::setup {

// A device the step offers, in the order it offers them.
struct PanelDevice {
    QString key;
    QString label;
    QString description;
    QString icon;
};
const QList<PanelDevice> &panelDevices();
// The label of a device key; empty for a key the step does not offer.
QString panelDeviceLabel(const QString &key);

// "Quel module ajouter ?": the key of the device tapped, none when closed otherwise.
QCoro::Task<std::optional<QString>> chooseDevice(QWidget *context);

// The body of a module's sheet: the module drawn with its place and the buttons that move
// it, its main inputs, then the others under "Plus de détails". It follows every change
// in place (a field being typed in keeps its focus) and tells the step through `changed`.
// Empty once the module is in no row.
class ModuleSheetBody : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        PanelDraft *draft = nullptr;
        QString moduleId;
        std::function<ProtectorColors()> groups;
        std::function<void()> changed; // the step redraws behind the sheet
    };
    explicit ModuleSheetBody(Fields fields, QWidget *parent = nullptr);

    // Reads the draft again: the head is drawn anew, the inputs shown or hidden.
    void refresh();

private:
    void update(const std::function<void()> &change);
    void drawHead();
    void moveTo(qsizetype rowIndex, qsizetype at);

    Fields _fields;
    QWidget *_head = nullptr;
    QVBoxLayout *_headSlot = nullptr;
    QList<DraftControl *> _main;
    QList<DraftControl *> _more;
    QWidget *_details = nullptr;
    QAbstractButton *_detailsToggle = nullptr;
    QWidget *_detailsBody = nullptr;
    QWidget *_folded = nullptr;
    QWidget *_opened = nullptr;
};

} // namespace toravel::setup
