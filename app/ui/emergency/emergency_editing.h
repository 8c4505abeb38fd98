#pragma once

#include "core/emergency.h"
#include "core/entity.h"
#include "core/json.h"
#include "ui/components/page.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// What the emergency page changes: the home's gas valve and instructions, its useful
// contacts, and the sheet written as a PDF file. Each action asks first, then re-reads the
// home, so that a change made meanwhile on another device is kept; it goes on only while
// `context` (the page) is still shown, and shows its failures there.
namespace toravel::emergency {

// The result of the contact dialog closed with "Retirer".
inline constexpr int removeContactResult = 2;

// The suggestions offered for a new contact.
const QStringList &contactSuggestions();

// The home's data with "gasValve" and "instructions" set to the texts (a key present keeps
// its place, a new one goes last), each removed when its text is empty.
Json withSheetTexts(Json data, const QString &gasValve, const QString &instructions);

// The contacts once `edited` (none for a new one) is saved with `texts` (label, name,
// phone): replaced in place when a contact has its id, else appended with a fresh id; empty
// texts are left out. Empty `texts` remove it.
QList<Json> withContact(
    QList<Json> contacts, const std::optional<Json> &edited, const QStringList &texts);

// "Fiche d’urgence – <title>.pdf", safe to propose to the save dialog.
QString pdfFileName(const QString &homeTitle);

QCoro::Task<> editEmergency(PagePart from, Entity home);
QCoro::Task<> editContact(PagePart from, Entity home, std::optional<Json> contact);
// Builds the PDF of `sheet` dated today and offers it to the save dialog; the file, personal
// data in the clear, is readable by the user alone.
QCoro::Task<> exportEmergency(QWidget *context, PageContext page, EmergencySheet sheet);

} // namespace toravel::emergency
