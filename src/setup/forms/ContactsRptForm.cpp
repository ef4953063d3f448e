#include "setup/forms/ContactsRptForm.h"

#include "platform/report/ReportFields.h"

namespace {
// One group per name: the name and its phone (and fax) in the header,
// every further number of the name on a row of its own.
void phoneList(TBandedReport &r, const RecordSet &rows, const QString &nameField, const QString &nameHeading)
{
    TPrintFont heading = r.Font;
    heading.style |= fsUnderline;
    TReportBand &h = r.Band(TBandType::ColumnHeader, 0.3);
    h.AddLabel(nameHeading, 0, 0.05, 3, TAlign::Center, heading);
    h.AddLabel(QStringLiteral("PHONES"), 3.5, 0.05, 3, TAlign::Center, heading);
    TReportGroup &g = r.AddGroup(FieldText(nameField));
    TReportBand &gh = g.Header(0.18);
    gh.AddField(FieldText(nameField), 0, 0, 3.4);
    gh.AddMemo(FieldText(QStringLiteral("PhoneFaxNo")), 3.5, 0, 3);
    g.Footer(0.15);
    r.Band(TBandType::Detail, 0.18).AddField(FieldText(QStringLiteral("PhoneNos")), 3.5, 0, 3);
    r.SetData(rows);
}
} // namespace

TContactsRptForm::TContactsRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("CONTACTS PHONE LIST"), poPortrait)
{
    phoneList(qrpt, ListsDM.ConPhoneQry(), QStringLiteral("ContactName"), QStringLiteral("CONTACT NAME"));
}
