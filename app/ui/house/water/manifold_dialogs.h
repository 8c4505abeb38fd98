#pragma once

#include "core/entity.h"
#include "core/json.h"
#include "ui/components/page.h"
#include "ui/house/water/manifold_inlet.h"
#include "ui/house/water/manifold_outlets.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The dialogs that create a manifold, edit one of its outlets and choose its inlet, and the
// saves that follow them. Each writes once, after its dialog has closed, through the attempt of
// the page or section that opened it, and only while that is still there.
namespace toravel::manifold {

// What the outlet dialog closes with, as its result code.
enum OutletCode { saveCode = 1, deleteCode = 2, leftCode = 3, rightCode = 4 };

// "Nouvelle nourrice", then the new manifold saved in the home.
QCoro::Task<> createManifold(PagePart from, QString homeId);

// The editor of one outlet; none when cancelled. A save without a destination is refused in
// the dialog ("Indiquez où va ce départ."), which stays open with what was typed. It writes
// nothing.
QCoro::Task<std::optional<manifold_edit::OutletAnswer>> outletDialog(QWidget *context, int count,
    Json outlet, QStringList suggestions, std::optional<int> index, QStringList appliances = {});

// The outlet at `index` (none: a new one) of the manifold as stored now edited, then saved
// into the manifold as it is stored by then; a deleted outlet's supply references leave the
// appliances in the same save.
QCoro::Task<> editOutlet(PagePart from, QString manifoldId, std::optional<int> index);

// "Arrivée et sens de l’eau": the inlet chosen, none when cancelled. It writes nothing.
QCoro::Task<std::optional<ManifoldInlet>> chooseInlet(
    QWidget *context, ManifoldInlet inlet, QList<Json> outlets, QString water);

// The inlet chosen, then saved into the manifold as it is stored by then.
QCoro::Task<> editManifoldInlet(PagePart from, QString manifoldId);

} // namespace toravel::manifold
