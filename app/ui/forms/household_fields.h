#pragma once

#include "ui/forms/fields.h"

// The field lists of the household record, vehicles, the agenda (tasks and events), the family
// (pets and persons), interventions and documents.
namespace toravel::fields {

QList<Field> householdFields();
QList<Field> vehicleFields();
QList<Field> taskFields(const FieldContext &context);
QList<Field> eventFields();
QList<Field> petFields();
QList<Field> personFields();
// An intervention on the vehicle, home, pet or person the values name; its wording (care or
// operations) is decided by the parent person, else the parent pet.
QList<Field> interventionFields(const FieldContext &context, const Json &values,
    const EntityPtr &parentPet, const EntityPtr &parentPerson);
QList<Field> documentFields(const FieldContext &context);

} // namespace toravel::fields
