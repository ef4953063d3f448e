/*
 * Tests the printed client payment lists, grouped by bank or by client, against the sample
 * company's payments. Each test builds a fresh InvoiceFixture and loads a date range into a
 * TArRptDM with LoadClientPayments. It then sorts the rows with SortClientPayments (0 for the bank
 * form, 1 for the client form), prints them through the matching form while a TCaptureSink is
 * alive, and reads back the texts or drawn items of the first page. The sort must match the form,
 * or the group headings and totals would not fall where the expected lists put them. inOrder lets
 * a test check a sequence of texts while ignoring whatever is printed between them.
 */
#include "InvoiceFixture.h"
#include "PageCheck.h"
#include "RegionTyping.h"

#include "billing/ArRptDM.h"
#include "billing/ArTransDM.h"
#include "billing/ClientPaymentsRpt.h"
#include "platform/print/CaptureSink.h"

#include <QtTest>

// The printed payment lists over the sample company's December checks:
// 1187 (client 4, 500.00 on 5007), 10452 (client 1, 1200.00 and 62.50
// written off on 5008) and 10467 (client 1, 1000.00 on 5009), all to bank 1.
class TestClientPaymentsRpt : public QObject
{
    Q_OBJECT
private slots:
    void printsGroupsAndTotals_data();
    void printsGroupsAndTotals();
    void everyGroupClosesWithItsOwnTotals_data();
    void everyGroupClosesWithItsOwnTotals();
    void billionsStandApart_data();
    void billionsStandApart();
};

namespace {
// Whether `expected` appears in `texts` in that order (other texts between).
bool inOrder(const QStringList &texts, const QStringList &expected, QString *missing)
{
    // The search start for the next expected text. Each match moves it one past the found index,
    // so a text expected twice must be printed twice: with texts {"A","B","A"} and expected
    // {"A","A"}, the first "A" is found at 0, the search restarts at 1, and the second is found at
    // 2.
    int at = 0;
    for (const QString &e : expected) {
        // indexOf returns -1 when the text does not occur at or after `at`. The cast is there
        // because QList::indexOf returns qsizetype in Qt 6.
        at = int(texts.indexOf(e, at));
        if (at < 0) {
            *missing = e;
            // `missing` receives the first expected text that could not be placed, for the failure
            // message; the caller must pass a valid pointer.
            return false;
        }
        ++at;
    }
    // An empty expected list is always in order.
    return true;
}

// What page 1 of the list printed from the data module shows.
QStringList printed(TArRptDM &rpt, bool byClient, int cltId)
{
    // The sink is not handed to the form. It is created before printing, and its `reports` are
    // read once PrintReport returns.
    TCaptureSink sink;
    std::unique_ptr<TClientPaymentsRpt> form;
    if (byClient)
        form = std::make_unique<TClientPaymentsByClientRptForm>();
    else
        form = std::make_unique<TClientPaymentsByBankRptForm>();
    // A client id of 0 prints every client; the "client filter" row passes 4 to keep only that
    // client's payments.
    form->PrintReport(rpt, 0, cltId);
    // Named from its title, as the print dialog offers it.
    const QString title =
        byClient ? QStringLiteral("CLIENT PAYMENTS (BY CLIENT)") : QStringLiteral("CLIENT PAYMENTS (BY BANK)");
    // Returns an empty list unless exactly one report was printed and it carries this form's
    // title. The caller's QVERIFY(!texts.isEmpty()) then fails instead of comparing against the
    // wrong report.
    if (sink.reports.size() != 1 || sink.last().title != title)
        return {};
    return sink.last().texts(1);
}
} // namespace

void TestClientPaymentsRpt::printsGroupsAndTotals_data()
{
    QTest::addColumn<bool>("byClient");
    QTest::addColumn<int>("cltId");
    // When true, the test posts check 5555 before loading, so the January range holds a check
    // split over two items.
    QTest::addColumn<bool>("splitCheck"); // a January check on 5009 and on account
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    const QDate dec(2008, 12, 1);
    // Each line shows three figures, as 1,262.50 = 1,200.00 paid + 62.50 written off on 5008
    // shows. The bank total is 500.00 + 1,262.50 + 1,000.00 = 2,762.50, with 2,700.00 paid and
    // 62.50 written off. No check here has two lines, so "Check Total:" must not appear.
    QTest::newRow("by bank: one group, single-line checks")
        << false << 0 << false << dec
        << QStringList{"Client", "Bank: Main Street Bank - Operating",
                       "Midland Parts Distributors", "12/15/2008", "1187", "005007", "500.00", "500.00", "0.00",
                       "Harbor Lumber & Supply", "10452", "005008", "1,262.50", "1,200.00", "62.50",
                       "10467", "005009", "Totals for Main Street Bank - Operating:", "2,762.50", "2,700.00", "62.50",
                       "Final Total:", "2,762.50", "2,700.00", "62.50", "CLIENT PAYMENTS (BY BANK)"}
        << QStringList{"Check Total:"};
    // Harbor Lumber's two checks total 1,262.50 + 1,000.00 = 2,262.50 (2,200.00 paid, 62.50
    // written off). Midland has a single line, so its group ends with no "Totals for" line.
    QTest::newRow("by client: a single-line group has no total")
        << true << 0 << false << dec
        << QStringList{"Bank", "Client: Harbor Lumber & Supply", "10452", "10467",
                       "Totals for Harbor Lumber & Supply:", "2,262.50", "2,200.00", "62.50",
                       "Client: Midland Parts Distributors", "1187", "Final Total:", "2,762.50",
                       "CLIENT PAYMENTS (BY CLIENT)"}
        << QStringList{"Totals for Midland Parts Distributors:", "Check Total:"};
    // Only client 4's check 1187 is printed, so the final total is its 500.00 and Harbor Lumber's
    // name appears nowhere.
    QTest::newRow("client filter") << true << 4 << false << dec
                                   << QStringList{"Client: Midland Parts Distributors", "Final Total:", "500.00"}
                                   << QStringList{"Harbor Lumber & Supply", "Client: Harbor Lumber & Supply"};
    // Check 5555 for 900.00 pays 819.65 on 5009, and the rest, 900.00 - 819.65 = 80.35, is shown
    // as Cash on Account. The check total is 900.00 paid with 0.00 written off.
    QTest::newRow("a check on two items has a check total")
        << false << 0 << true << QDate(2009, 1, 1)
        << QStringList{"Bank: Main Street Bank - Operating", "5555", "005009", "819.65", "5555", "5555", "80.35",
                       "Cash on Account", "Check Total:", "900.00", "900.00", "0.00",
                       "Totals for Main Street Bank - Operating:", "Final Total:", "900.00"}
        << QStringList{};
    // A month with no payments still prints a page with its headings, but no group or total.
    QTest::newRow("nothing in range: page headings only")
        << false << 0 << false << QDate(2010, 1, 1) << QStringList{"CLIENT PAYMENTS (BY BANK)", "Page 1 of 1"}
        << QStringList{"Client", "Final Total:"};
}

void TestClientPaymentsRpt::printsGroupsAndTotals()
{
    QFETCH(bool, byClient);
    QFETCH(int, cltId);
    QFETCH(bool, splitCheck);
    QFETCH(QDate, from);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    // Both lists are converted the same way, so the `absent` check compares texts in the same form
    // as the `expected` check.
    expected = regionalDigitDates(regionalFigures(expected));
    absent = regionalDigitDates(regionalFigures(absent));
    InvoiceFixture f;
    // Enters the split check through the payment data module: a header for bank 1, client 1, check
    // 5555 of 900.00. It then loads client 1's open items, puts 819.65 on the first item, adds the
    // remainder as cash on account and posts.
    if (splitCheck) {
        TArTransDM pay(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
        pay.NewPayment(QDate(2009, 1, 10));
        pay.CashHdrMem.setValue("BankID", 1);
        pay.CashHdrMem.setValue("CltID", 1);
        pay.CashHdrMem.setValue("CheckNo", "5555");
        pay.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(f.money("900.00")));
        pay.LoadOpenItems(1, 1);
        pay.SetDetailAmount(0, "CashAmt", f.money("819.65"));
        pay.AddCashOnAccount();
        pay.PostPayment();
    }
    TArRptDM rpt(f.db(), BillingContext::fromCompany(f.db()));
    // The range is one calendar month: from 2008-12-01, addMonths(1) gives 2009-01-01, and
    // addDays(-1) brings the end back to 2008-12-31.
    rpt.LoadClientPayments(from, from.addMonths(1).addDays(-1));
    rpt.SortClientPayments(byClient ? 1 : 0);
    const QStringList texts = printed(rpt, byClient, cltId);
    QVERIFY(!texts.isEmpty());
    QString missing;
    // On failure the message names the first text not found and lists every printed text joined by
    // "|".
    QVERIFY2(inOrder(texts, expected, &missing), qPrintable(missing + " not in " + texts.join("|")));
    for (const QString &a : absent)
        QVERIFY2(!texts.contains(a), qPrintable(a));
}

void TestClientPaymentsRpt::everyGroupClosesWithItsOwnTotals_data()
{
    // InvoiceFixture::addChecksWithoutBankOrClient. A group without a bank
    // or client has the empty name and comes first.
    QTest::addColumn<bool>("byClient");
    QTest::addColumn<QStringList>("expected");
    // Bank group totals: the empty bank holds 8801 (10.00 + 20.00 = 30.00), Main Street holds 8803
    // (100.00), and Zenith holds 8802 (5.00 + 7.00 = 12.00). The final total is 30.00 + 100.00 +
    // 12.00 = 142.00. Main Street's single-line group has no check total.
    QTest::newRow("by bank")
        << false
        << QStringList{"Bank: ", "8801", "10.00", "8801", "20.00", "Check Total:", "30.00", "Totals for :", "30.00",
                       "Bank: Main Street Bank - Operating", "8803", "100.00",
                       "Bank: Zenith Savings", "8802", "5.00", "8802", "7.00", "Check Total:", "12.00",
                       "Totals for Zenith Savings:", "12.00", "Final Total:", "142.00"};
    // The same three checks grouped by client: 8802 has no client and comes first. The final total
    // is again 142.00.
    QTest::newRow("by client")
        << true
        << QStringList{"Client: ", "8802", "5.00", "8802", "7.00", "Check Total:", "12.00", "Totals for :", "12.00",
                       "Client: Harbor Lumber & Supply", "8803", "100.00",
                       "Client: Midland Parts Distributors", "8801", "10.00", "8801", "20.00", "Check Total:", "30.00",
                       "Totals for Midland Parts Distributors:", "30.00", "Final Total:", "142.00"};
}

void TestClientPaymentsRpt::everyGroupClosesWithItsOwnTotals()
{
    QFETCH(bool, byClient);
    QFETCH(QStringList, expected);
    // No dates are expected here, so only figures are converted.
    expected = regionalFigures(expected);
    InvoiceFixture f;
    f.addChecksWithoutBankOrClient();
    TArRptDM rpt(f.db(), BillingContext::fromCompany(f.db()));
    rpt.LoadClientPayments(QDate(2009, 1, 1), QDate(2009, 1, 31));
    rpt.SortClientPayments(byClient ? 1 : 0);
    const QStringList texts = printed(rpt, byClient, 0);
    QString missing;
    QVERIFY2(inOrder(texts, expected, &missing), qPrintable(missing + " not in " + texts.join("|")));
    // inOrder would accept a second "Final Total:" after the expected ones, so the count pins it
    // to exactly one.
    QCOMPARE(texts.count("Final Total:"), 1);
}

// Checks of billions, two of them on two invoices each: every figure a
// blank apart from the next, and the rule over a check's total clear of
// the figures above it (on their foot it would underline them).
void TestClientPaymentsRpt::billionsStandApart_data()
{
    QTest::addColumn<bool>("byClient");
    QTest::newRow("by bank") << false;
    QTest::newRow("by client") << true;
}

void TestClientPaymentsRpt::billionsStandApart()
{
    QFETCH(bool, byClient);
    InvoiceFixture f;
    f.addChecksWithoutBankOrClient();
    // Scales the amounts of the rows with TypeTrans 2 by 987654321, so the 20.00 line of check
    // 8801 prints as 20.00 × 987,654,321 = 19,753,086,420.00.
    f.db().exec(QStringLiteral("UPDATE ArActy SET Amt = Amt * 987654321, CashAmt = CashAmt * 987654321 "
                               "WHERE TypeTrans = 2"));
    TArRptDM rpt(f.db(), BillingContext::fromCompany(f.db()));
    rpt.LoadClientPayments(QDate(2009, 1, 1), QDate(2009, 1, 31));
    rpt.SortClientPayments(byClient ? 1 : 0);
    TCaptureSink sink;
    std::unique_ptr<TClientPaymentsRpt> form;
    if (byClient)
        form = std::make_unique<TClientPaymentsByClientRptForm>();
    else
        form = std::make_unique<TClientPaymentsByBankRptForm>();
    form->PrintReport(rpt, 0, 0);
    QCOMPARE(sink.reports.size(), 1);
    // value(0) yields an empty vector if nothing was drawn; the loop then finds no check totals
    // and the final count of 2 fails.
    const QVector<TDrawnItem> page = sink.last().drawn.value(0);
    QVERIFY(sink.last().texts(1).contains(regional("19,753,086,420.00")));
    // Every fault PrintedPageFaults reports on the printed report fails the test, one per line in
    // the message.
    const QStringList faults = PrintedPageFaults(sink.last());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Each check total: its rule between the figures above and the total.
    int totals = 0;
    for (const TDrawnItem &label : page) {
        if (label.kind != TDrawnItem::Text || label.text != QStringLiteral("Check Total:"))
            continue;
        ++totals;
        // The rule above a check total is taken as the drawn line with the largest y that is still
        // smaller than the label's y.
        const TDrawnItem *rule = nullptr;
        for (const TDrawnItem &d : page)
            if (d.kind == TDrawnItem::Line && d.y < label.y && (!rule || d.y > rule->y))
                rule = &d;
        QVERIFY(rule);
        // Half of lineWidth / 96 is the margin on each side of the rule's y that text must keep
        // clear of.
        const double half = rule->lineWidth / 96.0 / 2;
        // Only texts that overlap the rule horizontally, start above it and reach to within 0.15
        // of it are tested. Each must end above the rule's upper edge.
        for (const TDrawnItem &d : page)
            if (d.kind == TDrawnItem::Text && !d.text.isEmpty() && d.y < rule->y && d.y2 > rule->y - 0.15
                && d.x < rule->x2 && d.x2 > rule->x)
                QVERIFY2(d.y2 < rule->y - half, qPrintable(rule->toString() + " on " + d.toString()));
        // The rule's lower edge must also stay above the cap height of the "Check Total:" label it
        // stands over.
        QVERIFY2(rule->y + half < label.capTop, qPrintable(rule->toString() + " on " + label.toString()));
    }
    // Checks 8801 and 8802 are each split over two items, so each form prints exactly two check
    // totals.
    QCOMPARE(totals, 2);
}

QTEST_MAIN(TestClientPaymentsRpt)
#include "tst_clientpaymentsrpt.moc"
