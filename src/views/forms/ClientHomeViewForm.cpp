/*
 * Builds the client home view with the single-currency measures, loads it, and writes each amount
 * in whole units, or as nothing when it is null.
 */
#include "views/forms/ClientHomeViewForm.h"

#include "platform/core/NumberMask.h"
#include "platform/db/Record.h"

TClientHomeViewForm::TClientHomeViewForm(TKVAcctDM &kvacct, QWidget *parent)
    : TClientHomeView(kvacct, {{204, 77, 77, 76}, 21, false}, parent)
{
    LoadHomeView();
}

QString TClientHomeViewForm::amountText(const db::Row &row, const QString &field) const
{
    if (row.isNull(field))
        return QString();
    return FormatRealMask(row.money(field).toDouble(), QStringLiteral("###,###,##0"));
}
