#include "SampleCompany.h"
#include "Clicks.h"
#include "PageCheck.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "billing/ArContext.h"
#include "billing/ArRptDM.h"
#include "billing/InvoicePrinting.h"
#include "billing/InvoiceScreenContext.h"
#include "billing/forms/CellGrid.h"
#include "billing/forms/InvoiceClientsForm.h"
#include "billing/forms/InvoicePreviewForm.h"
#include "billing/forms/NewDetailJobsInvoiceWithCurrencyForm.h"
#include "billing/forms/ViewArSummaryAgingForm.h"
#include "billing/forms/ViewClientPaymentsForm.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/DateEdit.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/Database.h"
#include "platform/print/CaptureSink.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QTableView>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QtTest>

// Work entered in one currency and billed to a client in another: the
// lines converted into the client's currency multiply out on the creation
// screen, in the tables and on the printed invoice, and the views that show
// invoices in the local currency add across.
class TestInvoiceCurrencies : public QObject
{
    Q_OBJECT
private slots:
    void convertedLinesMultiplyOut_data();
    void convertedLinesMultiplyOut();
    void invoicesInTheLocalCurrencyAddAcross();
    void oneInvoiceHasOneLocalFigure();
};

namespace {

const QDate kInvDate(2009, 2, 27);
const int kClient = 6; // the sample client without unbilled work
const int kEuro = 2;

Money money(const QString &text)
{
    Money m;
    Money::fromDecimalText(QString(text).remove(QLatin1Char(',')), &m);
    return m;
}

// The sample company billing in several currencies, the euro at `rate`
// U.S. dollars (the local currency, without a template) and Town of Easton
// Public Works billed in euros.
struct EuroClient
{
    TestEnv env;
    TKVAcctDM kv;
    ScopedRegionalSettings regional{RegionalSettings()};

    explicit EuroClient(double rate)
    {
        installFirstCompany(kv, true);
        Record euro;
        euro.setValue("ID", kEuro);
        euro.setValue("Descr", "Euro");
        euro.setValue("Symbol", "EUR");
        euro.setValue("InvDescr", "Euro");
        euro.setValue("ExchangeRate", rate);
        euro.setValue("BaseCurrencyFlag", false);
        euro.setValue("CurrencySymbol", "% EUR");
        db().insert("Currency", euro);
        db().exec("UPDATE Clients SET DefaultCurrencyId = ? WHERE ID = ?", {kEuro, kClient});
        db().exec("UPDATE Defaults SET MultiCurrencyFlag = 1");
        kv.MultiCurrencyFlag = true;
        kv.ReadBaseCurrency();
        kv.LoadCurrencyMem();
    }
    db::Database &db() { return kv.KVAcctDatabase.db(); }

    // An unbilled time log in U.S. dollars: hours x rate, its tax by the
    // rate; `typedAmount` stands for an amount typed over that.
    int addTimeLog(const QString &descr, int day, double hours, double rate, double taxRate = 0.0,
                   const QString &typedAmount = QString())
    {
        const Money amt = typedAmount.isEmpty() ? ExtendAmount(hours, rate) : money(typedAmount);
        const Money tax = PercentOf(taxRate, amt);
        Record r;
        r.setValue("EmpID", 1);
        r.setValue("CltID", kClient);
        r.setValue("JobID", 0);
        r.setValue("TaskID", 1);
        r.setValue("LogDate", QDate(2009, 2, day));
        r.setValue("Descr", descr);
        for (const char *f : {"NoHours", "NoHoursBilled"})
            r.setValue(f, hours);
        for (const char *f : {"BillingRate", "RateBilled"})
            r.setValue(f, rate);
        for (const char *f : {"BillingAmt", "AmtBilled"})
            r.setValue(f, QVariant::fromValue(amt));
        for (const char *f : {"BillingTaxRate", "TaxRateBilled"})
            r.setValue(f, taxRate);
        for (const char *f : {"BillingTaxAmt", "TaxAmtBilled"})
            r.setValue(f, QVariant::fromValue(tax));
        r.setValue("Taxable", taxRate != 0.0);
        r.setValue("Billed", false);
        r.setValue("InvID", 0);
        r.setValue("BillingCurrencyId", 1);
        r.setValue("BillingExchangeRate", 1.0);
        return int(db().insert("TimeLog", r));
    }
};

} // namespace

void TestInvoiceCurrencies::convertedLinesMultiplyOut_data()
{
    QTest::addColumn<double>("rate");
    // Each line as shown: hours|rate|amount|tax.
    QTest::addColumn<QStringList>("shown");
    // 3 h at 100.00 USD; a 45-second timer (a minute) at 95.00 USD, 1.58,
    // taxed 8%; 2 h at 100.00 USD with 250.00 typed over the amount; 8 h
    // 10 min at 450.00 USD, whose hours at four decimals would miss the
    // converted amount (8.1667 x 473.6842 = 3,868.44) and show five.
    QTest::newRow("0.95") << 0.95
                          << QStringList{"3.00|105.2632|315.79|", "0.0167|100.00|1.67|0.13", "2.00|105.2632|263.16|",
                                         "8.16667|473.6842|3,868.42|"};
    QTest::newRow("0.96") << 0.96
                          << QStringList{"3.00|104.1667|312.50|", "0.0167|98.9583|1.65|0.13", "2.00|104.1667|260.42|",
                                         "8.16667|468.75|3,828.13|"};
}

// Each line's rate is converted to the ten-thousandth and its amount and tax
// worked out from it, so its hours times its rate is its amount wherever it
// shows; a rate and an amount each converted to the cent would show
// 105.26 beside 315.79, and 100.00 beside 1.66. An amount typed over is
// converted as it stands. The tables hold what was shown.
void TestInvoiceCurrencies::convertedLinesMultiplyOut()
{
    QFETCH(double, rate);
    QFETCH(QStringList, shown);
    EuroClient f(rate);
    const QStringList descrs{"Three hours", "Timer of 45 seconds", "Amount typed over", "A long day"};
    const double hours[] = {3.0, 1.0 / 60, 2.0, 8 + 1.0 / 6};
    const QList<int> ids{f.addTimeLog(descrs[0], 2, hours[0], 100.0), f.addTimeLog(descrs[1], 3, hours[1], 95.0, 8.0),
                         f.addTimeLog(descrs[2], 4, hours[2], 100.0, 0.0, "250.00"),
                         f.addTimeLog(descrs[3], 5, hours[3], 450.0)};
    ui::ScriptedMessages messages;
    QStringList onScreen;
    QString totalShown;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *s = qobject_cast<TInvoicePreviewForm *>(d);
        if (!s)
            return int(QDialog::Rejected);
        s->show();
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(s));
            for (const QString &descr : descrs)
                for (int row = 0; row < s->rowCount(); ++row)
                    if (s->rowKind(row) == TInvoicePreviewForm::TimeLine && s->cellText(row, 2) == descr)
                        onScreen << QStringList{s->cellText(row, 4), s->cellText(row, 5), s->cellText(row, 6),
                                                s->cellText(row, 7)}
                                        .join('|');
            for (int row = 0; row < s->rowCount(); ++row)
                if (s->rowKind(row) == 15)
                    totalShown = s->cellText(row, 6);
            QVERIFY(clicks::click(s->OkBtn));
        }();
        return s->result();
    });
    TNewDetailJobsInvoiceWithCurrencyForm screen(InvoiceScreenContext::from(f.kv));
    screen.ShowForClient(kClient, false, kInvDate, QDate(), false);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(onScreen, shown);
    Money total, tax;
    for (int i = 0; i < ids.size(); ++i) {
        const QStringList cells = onScreen.at(i).split('|');
        if (i != 2)
            QCOMPARE(ExtendAmount(cells[0].toDouble(), cells[1].toDouble()), money(cells[2]));
        total += money(cells[2]);
        tax += money(cells[3].isEmpty() ? "0" : cells[3]);
    }
    QCOMPARE(AmountFromText(totalShown), total);

    // Stored as shown, in euros at the euro's rate.
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    const Record inv = *f.db().queryOne("SELECT * FROM Invoices WHERE ID = ?", {screen.postedInvoiceId()});
    QCOMPARE(inv.integer("CurrencyId"), qint64(kEuro));
    QCOMPARE(inv.real("ExchangeRate"), rate);
    QCOMPARE(inv.money("TimeLogAmt"), total);
    QCOMPARE(inv.money("TimeLogTaxAmt"), tax);
    QCOMPARE(inv.money("Balance"), total + tax);
    for (int i = 0; i < ids.size(); ++i) {
        const Record log = *f.db().queryOne("SELECT * FROM TimeLog WHERE ID = ?", {ids[i]});
        const QStringList cells = onScreen.at(i).split('|');
        QCOMPARE(log.integer("BillingCurrencyId"), qint64(kEuro));
        QCOMPARE(log.real("NoHoursBilled"), hours[i]);
        QCOMPARE(log.real("RateBilled"), cells[1].toDouble());
        QCOMPARE(log.real("BillingRate"), cells[1].toDouble());
        QCOMPARE(log.money("AmtBilled"), money(cells[2]));
        QCOMPARE(log.money("TaxAmtBilled"), money(cells[3].isEmpty() ? "0" : cells[3]));
    }

    // And printed so.
    TCaptureSink sink;
    QVERIFY(PrintPostedInvoice(f.kv, screen.postedInvoiceId()));
    QStringList faults;
    QStringList printed;
    QStringList expected;
    for (const QString &line : shown) {
        const QStringList cells = line.split('|');
        expected << QStringLiteral("%1 x %2 = %3").arg(cells[0], cells[1], cells[2]);
    }
    expected.sort();
    printed = CheckedFigureLines(sink.last(), {"3.00", "0.0167", "2.00", "8.16667"}, &faults);
    QCOMPARE(printed, expected);
    // Only the amount typed over stands beside hours and a rate it is not.
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults.first().contains(shown[2].section('|', 2, 2)), qPrintable(faults.first()));
    QCOMPARE(PrintedPageFaults(sink.last()), QStringList());
}

// An invoice in euros at 1.10 shown in U.S. dollars: its time, expenses and
// tax converted one by one (1,392.45 -> 1,531.70, 10.05 -> 11.06, 264.55 ->
// 291.01) beside a total of their sum, 1,833.77, where the total converted
// on its own would be 1,833.76; the balance of an invoice still wholly owed
// is that total, a part paid is converted as it stands; the final totals add
// across as the rows do.
void TestInvoiceCurrencies::invoicesInTheLocalCurrencyAddAcross()
{
    EuroClient f(1.10);
    const auto addInvoice = [&](int invNo, const char *time, const char *expenses, const char *tax,
                                const char *balance) {
        Record r;
        r.setValue("InvNo", invNo);
        r.setValue("InvDate", kInvDate);
        r.setValue("TypeInvoice", 2);
        r.setValue("CltId", kClient);
        r.setValue("TimeLogAmt", QVariant::fromValue(money(time)));
        r.setValue("ExpensesAmt", QVariant::fromValue(money(expenses)));
        r.setValue("InvAmt", QVariant::fromValue(money(time) + money(expenses)));
        r.setValue("TimeLogTaxAmt", QVariant::fromValue(money(tax)));
        r.setValue("TaxAmt", QVariant::fromValue(money(tax)));
        r.setValue("Balance", QVariant::fromValue(money(balance)));
        r.setValue("Voided", false);
        r.setValue("CurrencyId", kEuro);
        r.setValue("ExchangeRate", 1.10);
        f.db().insert("Invoices", r);
    };
    addInvoice(6001, "1392.45", "10.05", "264.55", "1667.05");
    addInvoice(6002, "100.05", "0.05", "20.05", "50.05");
    f.kv.InvoicesSettings.FromDate = kInvDate;
    f.kv.InvoicesSettings.ThruDate = kInvDate;
    f.kv.InvoicesSettings.SortBy = 1;
    TInvoiceClientsForm view(f.kv);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const TCellGrid &g = *view.DataGrid;
    QStringList rows;
    for (int r = 1; r < g.RowCount(); ++r) {
        const QString label = g.CellInt(r, TInvoiceClientsForm::KindCol) == TInvoiceClientsForm::InvoiceRow
            ? g.CellText(r, 1)
            : QTextDocumentFragment::fromHtml(g.CellText(r, 3)).toPlainText();
        if (label.isEmpty())
            continue;
        QStringList figures;
        for (int c = 4; c <= 8; ++c)
            figures << QTextDocumentFragment::fromHtml(g.CellText(r, c)).toPlainText();
        rows << label + '|' + figures.join('|');
        QCOMPARE(AmountFromText(figures[0]) + AmountFromText(figures[1]) + AmountFromText(figures[2]),
                 AmountFromText(figures[3]));
    }
    // Each total is the invoice's amount converted whole (1,833.755 and
    // 132.165, to the cent), where its parts converted each would come to a
    // cent more; the largest part, the time, gives it back.
    QCOMPARE(rows, QStringList({"6001|1,531.69|11.06|291.01|1,833.76|1,833.76",
                                "6002|110.05|0.06|22.06|132.17|55.06",
                                "Final Totals:|1,641.74|11.12|313.07|1,965.93|1,888.82"}));
}

void TestInvoiceCurrencies::oneInvoiceHasOneLocalFigure()
{
    // A company keeping its books in pounds bills a client in dollars at
    // 0.7843: an invoice of 678.50 time, 352.35 expenses and 206.17 tax,
    // 1,237.02 in all, is 970.194786 pounds, 970.19; its parts converted
    // each (532.14755, 276.350105, 161.699131) come to 532.15 + 276.35 +
    // 161.70 = 970.20. Every screen shows 970.19, and the time, the largest
    // part, gives the cent back.
    EuroClient f(0.7843);
    f.db().exec("UPDATE Currency SET Descr = 'Pound Sterling', Symbol = 'GBP', InvDescr = 'Pounds' WHERE ID = 1");
    f.db().exec("UPDATE Currency SET Descr = 'U.S. Dollar', Symbol = 'USD', InvDescr = 'U.S. Dollars', "
                "CurrencySymbol = '' WHERE ID = ?",
                {kEuro});
    f.kv.ReadBaseCurrency();
    f.kv.LoadCurrencyMem();
    const QString client = f.db().queryOne("SELECT CltName FROM Clients WHERE ID = ?", {kClient})->text("CltName");
    const Money total = money("1237.02");
    Record inv;
    inv.setValue("InvNo", 6003);
    inv.setValue("InvDate", kInvDate);
    inv.setValue("TypeInvoice", 2);
    inv.setValue("CltId", kClient);
    inv.setValue("TimeLogAmt", QVariant::fromValue(money("678.50")));
    inv.setValue("ExpensesAmt", QVariant::fromValue(money("352.35")));
    inv.setValue("InvAmt", QVariant::fromValue(money("1030.85")));
    inv.setValue("TimeLogTaxAmt", QVariant::fromValue(money("206.17")));
    inv.setValue("TaxAmt", QVariant::fromValue(money("206.17")));
    inv.setValue("Balance", QVariant::fromValue(total));
    inv.setValue("Voided", false);
    inv.setValue("CurrencyId", kEuro);
    inv.setValue("ExchangeRate", 0.7843);
    const qint64 invId = f.db().insert("Invoices", inv);
    Record item;
    item.setValue("CltID", kClient);
    item.setValue("TransDate", kInvDate);
    item.setValue("TypeTrans", 1);
    item.setValue("DocNo", "006003");
    item.setValue("ApplyToID", invId);
    item.setValue("Amt", QVariant::fromValue(total));
    item.setValue("CurrencyId", kEuro);
    item.setValue("ExchangeRate", 0.7843);
    f.db().insert("ArActy", item);
    item.setValue("Balance", QVariant::fromValue(total));
    const qint64 openId = f.db().insert("ArOpen", item);

    const auto invoicesView = [&] {
        f.kv.InvoicesSettings.FromDate = kInvDate;
        f.kv.InvoicesSettings.ThruDate = kInvDate;
        f.kv.InvoicesSettings.SortBy = 1;
        TInvoiceClientsForm view(f.kv);
        view.show();
        const TCellGrid &g = *view.DataGrid;
        for (int r = 1; r < g.RowCount(); ++r) {
            if (g.CellInt(r, TInvoiceClientsForm::KindCol) != TInvoiceClientsForm::InvoiceRow
                || g.CellText(r, 1) != "6003")
                continue;
            QStringList figures;
            for (int c = 4; c <= 8; ++c)
                figures << QTextDocumentFragment::fromHtml(g.CellText(r, c)).toPlainText();
            return figures;
        }
        return QStringList();
    };
    const QStringList owed = invoicesView();
    QCOMPARE(owed, QStringList({"532.14", "276.35", "161.70", "970.19", "970.19"}));
    QCOMPARE(AmountFromText(owed[0]) + AmountFromText(owed[1]) + AmountFromText(owed[2]), AmountFromText(owed[3]));

    // The aging, as its view shows it after a date is typed and left.
    ArContext ar = ArContext::fromCompany(f.kv.KVAcctDatabase);
    {
        TViewArSummaryAgingForm aging(ar);
        aging.show();
        QVERIFY(QTest::qWaitForWindowExposed(&aging));
        aging.AgingDateEdit->setFocus();
        aging.AgingDateEdit->selectAll();
        QTest::keyClicks(aging.AgingDateEdit, "03/01/2009");
        QTest::keyClick(aging.AgingDateEdit, Qt::Key_Tab);
        const QAbstractItemModel *m = aging.AgingGrid->model();
        QStringList row;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data(db::RecordTableModel::PlainTextRole).toString() == client)
                for (int c = 0; c < 3; ++c)
                    row << m->index(r, c).data(db::RecordTableModel::PlainTextRole).toString();
        QCOMPARE(row, QStringList({client, "970.19", "970.19"}));
    }
    // The activity report's figure of the invoice.
    TArRptDM dm(f.db(), ar.billing);
    dm.SelectActivity(kClient, kInvDate, kInvDate);
    QCOMPARE(dm.ArActyQry.count(), 1);
    QCOMPARE(dm.ArActyQry.at(0).money("CvtAmt"), money("970.19"));

    // Paid in full: the check in Client Payments takes 970.19 off.
    Record pay;
    pay.setValue("ArPaymentID", 77);
    pay.setValue("BankID", 1);
    pay.setValue("CltID", kClient);
    pay.setValue("TransDate", kInvDate.addDays(1));
    pay.setValue("TypeTrans", 2);
    pay.setValue("DocNo", "5531");
    pay.setValue("ApplyToNo", "006003");
    pay.setValue("ApplyToID", invId);
    pay.setValue("ApplyToType", 1);
    pay.setValue("Amt", QVariant::fromValue(-total));
    pay.setValue("CashAmt", QVariant::fromValue(total));
    pay.setValue("DiscAmt", QVariant::fromValue(Money()));
    pay.setValue("AdjAmt", QVariant::fromValue(Money()));
    pay.setValue("CurrencyId", kEuro);
    pay.setValue("ExchangeRate", 0.7843);
    f.db().insert("ArActy", pay);
    f.db().exec("UPDATE ArOpen SET Balance = 0 WHERE ID = ?", {openId});
    f.db().exec("UPDATE Invoices SET Balance = 0 WHERE ID = ?", {invId});
    TViewClientPaymentsForm payments(f.kv.KVAcctDatabase, BillingContext::fromCompany(f.db()));
    payments.FromDateEdit->setDate(kInvDate);
    payments.ThruDateEdit->setDate(kInvDate.addDays(1));
    payments.show();
    payments.RefreshPayments();
    QStringList paid;
    for (int r = 0; r < payments.DataGrid->rowCount(); ++r)
        if (payments.DataGrid->item(r, 3) && payments.DataGrid->item(r, 3)->text() == "006003")
            paid << payments.DataGrid->item(r, 4)->text() << payments.DataGrid->item(r, 5)->text();
    QCOMPARE(paid, QStringList({"970.19", "970.19"}));
    QCOMPARE(invoicesView(), QStringList({"532.14", "276.35", "161.70", "970.19", "0.00"}));
}

QTEST_MAIN(TestInvoiceCurrencies)
#include "tst_invoicecurrencies.moc"
