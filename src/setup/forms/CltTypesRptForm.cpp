/*
 * Prints the client types list: a DESCRIPTION heading with a rule of 40 underscores below it in
 * the column header, one Descr field per row, then the code spacer.
 */
#include "setup/forms/CltTypesRptForm.h"

#include "platform/report/ReportFields.h"

TCltTypesRptForm::TCltTypesRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("CLIENT TYPES LIST"), poPortrait)
{
    qrpt.SetData(ListsDM.CltTypesQry());
    qrpt.Band(TBandType::ColumnHeader, 0.4).AddLabel(QStringLiteral("DESCRIPTION"), 0, 0.05, 3, TAlign::Center);
    qrpt.Band(TBandType::ColumnHeader).AddLabel(QString(40, QLatin1Char('_')), 0, 0.2, 3);
    Detail().AddField(FieldText(QStringLiteral("Descr")), 0, 0, 4);
    CodeSpacer();
}
