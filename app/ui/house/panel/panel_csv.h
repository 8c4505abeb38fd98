#pragma once

#include "core/controller/record_source.h"
#include "core/entity.h"

#include <QByteArray>
#include <QString>

// The list of a panel's modules as a file a spreadsheet opens: UTF-8 with a byte order mark,
// an unquoted header of fourteen French column names, then one line per module placed in a
// row (rows in order, modules left to right), every cell quoted, ";" between cells and CR LF
// between lines, nothing after the last line. Modules in no row are not written.
namespace toravel::panel_csv {

// The whole file for the panel, read from the records the source holds.
QByteArray fileOf(const RecordSource &source, const Entity &panel);

// One cell: the value between double quotes, inner double quotes doubled. A value a
// spreadsheet would run as a formula (it begins with "=", "+", "-", "@", a tab or a carriage
// return) gets a leading "'" inside the quotes; nothing else is escaped.
QString cell(const QString &value);

// The name proposed to the save dialog: the panel's title and ".csv", each "/" and control
// character of the title replaced by "-" so that a title can never name another folder.
QString fileName(const Entity &panel);

} // namespace toravel::panel_csv
