#pragma once

#include "InvoiceFixture.h"

// Posted-looking invoices made straight in the tables, for the printed
// invoice: an Invoices row and items billed on it.
struct InvoicePrintFixture : InvoiceFixture
{
    static QDate day(int d) { return QDate(2009, 2, d); }

    // An invoice row of the type; amounts as given, everything else plain.
    int addInvoice(int typeInvoice, int invNo, const char *invAmt, const char *taxAmt = "0",
                   const QString &comments = QString(), int cltId = 1, int currencyId = 1)
    {
        Record r;
        r.setValue("InvNo", invNo);
        r.setValue("InvDate", day(20));
        r.setValue("TypeInvoice", typeInvoice);
        r.setValue("CltId", cltId);
        r.setValue("InvAmt", QVariant::fromValue(money(invAmt)));
        r.setValue("TaxAmt", QVariant::fromValue(money(taxAmt)));
        r.setValue("Voided", false);
        r.setValue("InvCmts", comments.isNull() ? QVariant() : QVariant(comments));
        r.setValue("CurrencyId", currencyId);
        r.setValue("ExchangeRate", 1.0);
        r.setValue("InvoiceTermsPhrase1", QStringLiteral("Net 30 days"));
        r.setValue("InvoiceTermsPhrase2", QStringLiteral("Thank you"));
        return int(db().insert(QStringLiteral("Invoices"), r));
    }

    // Marks an item billed on the invoice.
    void bill(const QString &table, int id, int invId)
    {
        db().exec(QStringLiteral("UPDATE %1 SET InvID = ?, Billed = 1 WHERE ID = ?").arg(table), {invId, id});
    }
    int billedLog(int invId, int jobId, int day, double hours, double rate, int taskId = 1, double taxRate = 0)
    {
        const int id = addTimeLog(1, jobId, InvoicePrintFixture::day(day), hours, rate, taskId, taxRate);
        bill(QStringLiteral("TimeLog"), id, invId);
        return id;
    }
    int billedExpense(const QString &table, int invId, int jobId, int day, double units, double rate)
    {
        const int id = addExpense(table, 1, jobId, InvoicePrintFixture::day(day), units, rate);
        bill(table, id, invId);
        return id;
    }
};
