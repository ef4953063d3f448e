/*
 * Builds the client home view with the multi-currency measures, loads it, and writes every amount
 * in the base currency's template, nulls included.
 */
#include "views/forms/ClientHomeViewWithCurrencyForm.h"

#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "platform/db/Record.h"

TClientHomeViewWithCurrencyForm::TClientHomeViewWithCurrencyForm(TKVAcctDM &kvacct, QWidget *parent)
    : TClientHomeView(kvacct, {{203, 77, 77, 76}, 19, true}, parent)
{
    LoadHomeView();
}

QString TClientHomeViewWithCurrencyForm::amountText(const db::Row &row, const QString &field) const
{
    return FormatAmount(m_kvacct.BaseCurrencySymbol, row.money(field));
}
