/*
 * Prints the client phone list through the base form's phone list, keyed and headed by client
 * name.
 */
#include "setup/forms/ClientsRptForm.h"

TClientsRptForm::TClientsRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("CLIENT PHONE LIST"), poPortrait)
{
    PhoneList(ListsDM.CltPhoneQry(), QStringLiteral("CltName"), QStringLiteral("CLIENT NAME"));
}
