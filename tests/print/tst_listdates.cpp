#include "PageCheck.h"
#include "SampleCompany.h"
#include "TestEnv.h"
#include "billing/ArRptDM.h"
#include "billing/BillingContext.h"
#include "billing/ClientPaymentsRpt.h"
#include "billing/InvViewsDM.h"
#include "billing/InvoicesListRpt.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/Database.h"
#include "platform/print/CaptureSink.h"
#include "time/AcctContext.h"
#include "time/TimeDM.h"
#include "time/forms/EnterTimeLogsForm.h"
#include "time/forms/TimeLogsRptForm.h"

#include <QtTest>
#include <functional>
#include <memory>

// The printed lists that write a row's date in digits (time logs, invoices,
// client payments), each with a row on the 1st and one on the 13th of a
// month, printed in a region that writes the day first and in one that
// writes the month first: each date reads as the day it is where it is
// read, in its column, nothing drawn over it.
class TestListDates : public QObject
{
    Q_OBJECT
private slots:
    void rowDatesReadAsTheRegionWritesThem_data();
    void rowDatesReadAsTheRegionWritesThem();
};

namespace {

const QDate kFirst(2030, 12, 1);
const QDate kThirteenth(2030, 12, 13);

// Two rows of `table` moved onto the 1st and the 13th, alone in December 2030.
void datesOnTwoRows(db::Database &db, const QString &table, const QString &dateColumn, const QString &where)
{
    const RecordSet rows =
        db.query(QStringLiteral("SELECT ID FROM %1 WHERE %2 ORDER BY ID").arg(table, where));
    QVERIFY(rows.size() >= 2);
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, dateColumn);
    db.exec(update, {db::dateText(kFirst), rows.at(0).value("ID")});
    db.exec(update, {db::dateText(kThirteenth), rows.at(1).value("ID")});
}

} // namespace

using Listing = std::function<void(SampleCompany &)>;
Q_DECLARE_METATYPE(Listing)

namespace {

void printTimeLogs(SampleCompany &c)
{
    datesOnTwoRows(c.db(), "TimeLog", "LogDate", "1 = 1");
    TTimeDM dm(c.companyDatabase(), AcctContext());
    const int byDate = 7;
    dm.SelectTimeLogs(0, 0, 0, kFirst, kThirteenth, false, false, false, TEnterTimeLogsForm::SortFields(byDate));
    std::unique_ptr<TTimeLogsRptForm> report(TTimeLogsRptForm::Create(byDate, nullptr));
    report->PrintTimeLogs(&dm);
}

void printInvoices(SampleCompany &c)
{
    datesOnTwoRows(c.db(), "Invoices", "InvDate", "1 = 1");
    TInvViewsDM views(c.companyDatabase(), BillingContext::fromCompany(c.db()));
    views.SelectInvoices(0, TInvViewsDM::InvoiceListOrder(0), kFirst, kThirteenth);
    TInvoicesByDateRptForm report;
    report.PrintReport(views);
}

void printPayments(SampleCompany &c)
{
    datesOnTwoRows(c.db(), "ArActy", "TransDate", "TypeTrans = 2");
    TArRptDM rpt(c.db(), BillingContext::fromCompany(c.db()));
    rpt.LoadClientPayments(kFirst, kThirteenth);
    rpt.SortClientPayments(0);
    TClientPaymentsByBankRptForm report;
    report.PrintReport(rpt, 0, 0);
}

const TDrawnItem *findText(const QVector<TDrawnItem> &items, const QString &text)
{
    for (const TDrawnItem &i : items)
        if (i.kind == TDrawnItem::Text && i.text == text)
            return &i;
    return nullptr;
}

} // namespace

void TestListDates::rowDatesReadAsTheRegionWritesThem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Listing>("print");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("thirteenth");
    const std::pair<const char *, Listing> listings[] = {
        {"time logs", printTimeLogs}, {"invoices", printInvoices}, {"client payments", printPayments}};
    for (const auto &[name, print] : listings) {
        QTest::addRow("%s, de_DE", name) << "de_DE" << print << "01.12.2030" << "13.12.2030";
        QTest::addRow("%s, fr_FR", name) << "fr_FR" << print << "01/12/2030" << "13/12/2030";
        QTest::addRow("%s, en_US", name) << "en_US" << print << "12/01/2030" << "12/13/2030";
    }
}

void TestListDates::rowDatesReadAsTheRegionWritesThem()
{
    QFETCH(QString, locale);
    QFETCH(Listing, print);
    QFETCH(QString, first);
    QFETCH(QString, thirteenth);
    ScopedRegionalSettings region(RegionalSettings::fromLocale(QLocale(locale)));
    TestEnv env;
    SampleCompany company(env.home());
    TCaptureSink sink;
    print(company);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(sink.reports.size(), 1);
    const TCaptureSink::Report &report = sink.last();
    QCOMPARE(report.pageCount, 1);
    const QVector<TDrawnItem> items = report.drawn.value(0);
    const QStringList texts = report.texts(1);
    const TDrawnItem *heading = findText(items, "Date");
    QVERIFY2(heading, qPrintable(texts.join('|')));
    // The column of dates: the rule under its heading, from its left edge to
    // its right.
    const TDrawnItem *column = nullptr;
    for (const TDrawnItem &i : items)
        if (i.kind == TDrawnItem::Line && qAbs(i.y - i.y2) < 1e-6 && i.y > heading->y && i.x <= heading->x
            && i.x2 >= heading->right() && (!column || i.y < column->y))
            column = &i;
    QVERIFY(column);
    for (const QString &date : {first, thirteenth}) {
        const TDrawnItem *written = findText(items, date);
        QVERIFY2(written, qPrintable(date + " not in " + texts.join('|')));
        QVERIFY2(written->x >= column->x && written->right() <= column->x2,
                 qPrintable(written->toString() + " in " + column->toString()));
    }
    // Nothing else reads as a date of the month in another order.
    static const QRegularExpression digitDate("^\\d\\d\\D\\d\\d\\D\\d{4}$");
    const QStringList dates = texts.filter(digitDate);
    QCOMPARE(QSet<QString>(dates.begin(), dates.end()), (QSet<QString>{first, thirteenth}));
    const QStringList faults = PrintedPageFaults(report);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

QTEST_MAIN(TestListDates)
#include "tst_listdates.moc"
