#pragma once

#include "ui/forms/fields.h"

// The field lists of the records that describe a home: the home, its electrical panels and
// their modules, plumbing points, equipment, plants, meters and works projects.
namespace toravel::fields {

QList<Field> homeFields();
QList<Field> panelFields();
// A module of `panel` (none when the form is opened outside a panel).
QList<Field> circuitFields(const FieldContext &context, const EntityPtr &panel);
QList<Field> plumbingFields(const FieldContext &context, const std::optional<QString> &homeId);
QList<Field> equipmentFields(const FieldContext &context, const std::optional<QString> &homeId);
QList<Field> plantFields();
QList<Field> meterFields();
QList<Field> projectFields();

} // namespace toravel::fields
