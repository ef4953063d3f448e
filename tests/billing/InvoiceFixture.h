#pragma once

#include "SampleCompany.h"
#include "TestEnv.h"
#include "platform/core/Formats.h"
#include "billing/BillingContext.h"
#include "billing/InvoiceDM.h"
#include "platform/db/Database.h"

#include <QDate>
#include <memory>

// The sample company in a fresh program folder, with helpers to add work
// and to look at whole tables.
struct InvoiceFixture
{
    TestEnv env;
    SampleCompany company{env.home()};

    db::Database &db() { return company.db(); }

    std::unique_ptr<TInvoiceDM> newDM()
    {
        return std::make_unique<TInvoiceDM>(company.companyDatabase(), BillingContext::fromCompany(db()));
    }

    // An unbilled time log in the base currency; hours x rate, tax by rate.
    int addTimeLog(int cltId, int jobId, const QDate &date, double hours, double rate, int taskId = 1,
                   double taxRate = 0.0, int empId = 1)
    {
        const Money amt = RoundCurrency(Money::fromDouble(hours * rate));
        const Money tax = RoundCurrency(Money::fromDouble(taxRate / 100.0 * amt.toDouble()));
        Record r;
        r.setValue("EmpID", empId);
        r.setValue("CltID", cltId);
        r.setValue("JobID", jobId);
        r.setValue("TaskID", taskId);
        r.setValue("LogDate", date);
        r.setValue("Descr", QStringLiteral("Work of %1").arg(date.toString(Qt::ISODate)));
        r.setValue("NoHours", hours);
        r.setValue("BillingRate", rate);
        r.setValue("BillingAmt", QVariant::fromValue(amt));
        r.setValue("BillingTaxRate", taxRate);
        r.setValue("BillingTaxAmt", QVariant::fromValue(tax));
        r.setValue("NoHoursBilled", hours);
        r.setValue("RateBilled", rate);
        r.setValue("AmtBilled", QVariant::fromValue(amt));
        r.setValue("TaxRateBilled", taxRate);
        r.setValue("TaxAmtBilled", QVariant::fromValue(tax));
        r.setValue("Taxable", taxRate != 0.0);
        r.setValue("InvID", 0);
        r.setValue("Billed", false);
        r.setValue("BillingCurrencyId", 1);
        r.setValue("BillingExchangeRate", 1.0);
        return int(db().insert(QStringLiteral("TimeLog"), r));
    }

    // An unbilled employee (table Expenses) or vendor (VenExps) expense.
    int addExpense(const QString &table, int cltId, int jobId, const QDate &date, double units, double rate,
                   double taxRate = 0.0, int payee = 1)
    {
        const Money amt = RoundCurrency(Money::fromDouble(units * rate));
        const Money tax = RoundCurrency(Money::fromDouble(taxRate / 100.0 * amt.toDouble()));
        Record r;
        r.setValue(table == QLatin1String("Expenses") ? "EmpId" : "VenId", payee);
        r.setValue("CltId", cltId);
        r.setValue("JobId", jobId);
        r.setValue("ExpId", 2);
        r.setValue("ExpDate", date);
        r.setValue("Descr", QStringLiteral("%1 of %2").arg(table, date.toString(Qt::ISODate)));
        r.setValue("NoUnits", units);
        r.setValue("BillingRate", rate);
        r.setValue("BillingAmt", QVariant::fromValue(amt));
        r.setValue("BillingTaxRate", taxRate);
        r.setValue("BillingTaxAmt", QVariant::fromValue(tax));
        r.setValue("NoUnitsBilled", units);
        r.setValue("RateBilled", rate);
        r.setValue("AmtBilled", QVariant::fromValue(amt));
        r.setValue("TaxRateBilled", taxRate);
        r.setValue("TaxAmtBilled", QVariant::fromValue(tax));
        r.setValue("InvID", 0);
        r.setValue("Billed", false);
        r.setValue("BillingCurrencyId", 1);
        r.setValue("BillingExchangeRate", 1.0);
        return int(db().insert(table, r));
    }

    // One application of a check as the payment lists read it (an activity
    // row of type 2), with whatever bank and client it is given, 0 included:
    // rows that the posting of today refuses to write.
    void addPaymentLine(int paymentId, int bankId, int cltId, const QDate &date, const QString &checkNo,
                        const QString &applyToNo, const char *cash)
    {
        Record r;
        r.setValue("ArPaymentID", paymentId);
        r.setValue("BankID", bankId);
        r.setValue("CltID", cltId);
        r.setValue("TransDate", date);
        r.setValue("TypeTrans", 2);
        r.setValue("DocNo", checkNo);
        r.setValue("ApplyToNo", applyToNo);
        r.setValue("ApplyToType", 1);
        r.setValue("Amt", QVariant::fromValue(-money(cash)));
        r.setValue("CashAmt", QVariant::fromValue(money(cash)));
        r.setValue("DiscAmt", QVariant::fromValue(Money()));
        r.setValue("AdjAmt", QVariant::fromValue(Money()));
        r.setValue("CurrencyId", 1);
        r.setValue("ExchangeRate", 1.0);
        db().insert(QStringLiteral("ArActy"), r);
    }

    // January 2009: check 8801 without a bank (Midland Parts, 10.00 and
    // 20.00), 8802 of a second bank, "Zenith Savings", without a client (5.00
    // and 7.00), and 8803 (Main Street, Harbor Lumber, 100.00).
    void addChecksWithoutBankOrClient()
    {
        db().exec(QStringLiteral("INSERT INTO BankAcct (ID, AcctName, CurrencyId) VALUES (2, 'Zenith Savings', 1)"));
        const QDate jan(2009, 1, 5);
        addPaymentLine(101, 0, 4, jan, QStringLiteral("8801"), QStringLiteral("005007"), "10.00");
        addPaymentLine(101, 0, 4, jan, QStringLiteral("8801"), QStringLiteral("005008"), "20.00");
        addPaymentLine(102, 2, 0, jan, QStringLiteral("8802"), QStringLiteral("005009"), "5.00");
        addPaymentLine(102, 2, 0, jan, QStringLiteral("8802"), QStringLiteral("005010"), "7.00");
        addPaymentLine(103, 1, 1, jan, QStringLiteral("8803"), QStringLiteral("005009"), "100.00");
    }

    // Every row of a table in id order, to compare before and after.
    RecordSet dump(const QString &table) { return db().query(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table)); }

    // The tables a payment writes, each dumped.
    static QStringList receivableTables() { return {"ArPymt", "ArOpen", "ArActy", "Invoices"}; }
    QVector<RecordSet> dumpReceivables()
    {
        QVector<RecordSet> out;
        for (const QString &t : receivableTables())
            out << dump(t);
        return out;
    }
    // The first of them that is not as it was in `before`; empty when none.
    QString receivablesChangedFrom(const QVector<RecordSet> &before)
    {
        const QStringList tables = receivableTables();
        for (int i = 0; i < tables.size(); ++i)
            if (dump(tables[i]) != before.value(i))
                return tables[i];
        return QString();
    }

    Money money(const char *decimal) const
    {
        Money m;
        Money::fromDecimalText(QString::fromLatin1(decimal), &m);
        return m;
    }
};
