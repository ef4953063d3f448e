/*
 * Portrait contacts phone-list report, built from the shared phone-list layout and fed by the
 * contact phone query.
 */
#include "setup/forms/ContactsRptForm.h"

TContactsRptForm::TContactsRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("CONTACTS PHONE LIST"), poPortrait)
{
    PhoneList(ListsDM.ConPhoneQry(), QStringLiteral("ContactName"), QStringLiteral("CONTACT NAME"));
}
