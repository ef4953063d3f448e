/*
 * Runs every printout of the program into a capture sink and checks the captured pages. The checks
 * are that nothing falls outside its page, that the suggested PDF name comes from a title printed
 * on the first page, that a very tall time log continues over pages, and that a list prints whole
 * on an A4 queue. printouts() builds the same list of named Printout entries every time it is
 * called. The data functions store only indices into it, and each test rebuilds the list and picks
 * its entry by index. One Company is kept at a time in a file-level pointer. It is rebuilt when a
 * different text style is asked for and destroyed in cleanupTestCase. Each test creates its
 * TCaptureSink before printing and reads the single report it collected.
 */
#include "SampleCompany.h"
#include "Clicks.h"
#include "LongNamesCompany.h"
#include "PageCheck.h"
#include "QueuePrinter.h"
#include "TestEnv.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "app/ParamsDM.h"
#include "billing/ArContext.h"
#include "billing/ArRptDM.h"
#include "billing/ArStatements.h"
#include "billing/ClientPaymentsRpt.h"
#include "billing/InvViewsDM.h"
#include "billing/InvoicePrinting.h"
#include "billing/InvoicesListRpt.h"
#include "billing/forms/ArActyRptForm.h"
#include "billing/forms/ArDetailAgingRptForm.h"
#include "billing/forms/ArSummaryAgingRptForm.h"
#include "billing/forms/InvoiceWorksheetDetailForm.h"
#include "billing/forms/InvoiceWorksheetForm.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/Database.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/PrintObject.h"
#include "platform/ui/DateEdit.h"
#include "print/forms/PrintReport.h"
#include "print/forms/QReportsPreviewForm.h"
#include "print/forms/TestXPosForm.h"
#include "setup/SetupDM.h"
#include "setup/forms/BankAcctsRptForm.h"
#include "setup/forms/BankAcctsWithCurrencyRptForm.h"
#include "setup/forms/ClientsBillingRptForm.h"
#include "setup/forms/ClientsBillingWithCurrencyRptForm.h"
#include "setup/forms/ClientsRptForm.h"
#include "setup/forms/CltTypesRptForm.h"
#include "setup/forms/ContactsRptForm.h"
#include "setup/forms/CurrenciesRptForm.h"
#include "setup/forms/EmployeesRptForm.h"
#include "setup/forms/ExpenseCodesRptForm.h"
#include "setup/forms/JobsListRptForm.h"
#include "setup/forms/PrintJobCommentsForm.h"
#include "setup/forms/TaskCodesRptForm.h"
#include "time/TimeDM.h"
#include "time/forms/EnterTimeLogsForm.h"
#include "time/forms/TimeLogsRptForm.h"
#include "views/BillingsLayout.h"
#include "views/BillingsReport.h"
#include "views/SalesDM.h"
#include "views/forms/ClientRecapRptForm.h"
#include "views/forms/ClientWriteUpDownRptForm.h"
#include "views/forms/EmployeeRecapRptForm.h"
#include "views/forms/JobsBudgetVsActualRptForm.h"

#include <algorithm>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSet>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

// Every printed report of the program, in each of its members, laid out on
// a company with the longest names and many rows, its texts written in
// ordinary words, in the widest capitals and as unbroken words: nothing is
// drawn outside the printable area and no two texts are drawn over each
// other, on any page. KORVEL_PRINTOUT_PDFS=<folder> writes each one as a
// PDF to look at.
class TestEveryPrintout : public QObject
{
    Q_OBJECT
private slots:
    void printoutStaysOnItsPage_data();
    void printoutStaysOnItsPage();
    void printoutIsNamedFromItsTitle_data();
    void printoutIsNamedFromItsTitle();
    void tallTimeLogGoesOnToTheNextPage_data();
    void tallTimeLogGoesOnToTheNextPage();
    void listPrintsWholeOnAnA4Queue_data();
    void listPrintsWholeOnAnA4Queue();
    void cleanupTestCase();
};

namespace {

// The period passed to every report here that takes a date range or cut-off date.
const QDate kFrom(2000, 1, 1);
const QDate kThru(2029, 12, 31);

// Members are built in declaration order. So the test environment and the scoped default regional
// settings are in place before the accounting data module is created, and they outlive it.
struct Company
{
    TestEnv env;
    ScopedRegionalSettings regional{RegionalSettings()};
    TKVAcctDM kv;
    LongText style;
    LongNamesInvoices invoices;
    explicit Company(LongText style) : style(style)
    {
        // After the first company is installed, it is lengthened in the chosen style. The ids of
        // the invoices that were posted for it are kept.
        installFirstCompany(kv, true);
        invoices = LengthenSampleCompany(kv, 12, style);
    }
    db::Database &db() { return kv.KVAcctDatabase.db(); }
    ArContext ar() { return ArContext::fromKVAcct(kv); }
};

// Holds the one company now in use, or nothing.
std::unique_ptr<Company> company;

// The company of that style, made when first asked for: one at a time.
Company &companyOf(LongText style)
{
    // The old company is torn down before the new one is built, so two never exist at once.
    if (!company || company->style != style) {
        company.reset();
        company = std::make_unique<Company>(style);
        const LongNamesInvoices &i = company->invoices;
        // Each invoice printout prints one of these ids, so a company missing any layout stops the
        // run at once.
        if (!(i.standard > 0 && i.multiProject > 0 && i.byTaskDate > 0 && i.byTask > 0 && i.otherCurrency > 0))
            qFatal("the long-names company has not posted an invoice of every layout");
    }
    return *company;
}

// Every printout is checked in each of these three text styles.
const std::pair<const char *, LongText> kStyles[] = {{"words", LongText::Words},
                                                     {"wide capitals", LongText::WideCapitals},
                                                     {"unbroken words", LongText::UnbrokenWords}};

// One time-log listing, as its screen prints it.
void printTimeLogs(Company &c, int sortBy)
{
    TTimeDM dm(c.kv);
    // Selects every time log in the period, in the given sort order, for the report form of that
    // order to print.
    dm.SelectTimeLogs(0, 0, 0, kFrom, kThru, false, false, true, TEnterTimeLogsForm::SortFields(sortBy));
    std::unique_ptr<TTimeLogsRptForm> report(TTimeLogsRptForm::Create(sortBy, nullptr));
    report->PrintTimeLogs(&dm);
}

// One printout: how it is made, and whether the company bills in several
// currencies while it is.
struct Printout
{
    QString name;
    bool multiCurrency;
    // Called with the company after its multi-currency flag has been set from multiCurrency. The
    // flag is put back to false afterwards.
    std::function<void(Company &)> print;
};

// A reference list, made on the company's tables and previewed. The report
// forms free themselves once their preview closes; the event that would do
// so is dropped with them here.
template <class Report>
void addList(QVector<Printout> &all, const QString &name, bool multiCurrency = false)
{
    // The lambda is stateless, so the report type alone decides what is printed.
    all.append({name, multiCurrency, [](Company &c) {
                    std::unique_ptr<Report> report(new Report(c.db(), c.kv.CoName));
                    report->Preview();
                }});
}

// Tests refer to printouts by their index in this list, so it must be built in the same order on
// every call.
QVector<Printout> printouts()
{
    QVector<Printout> all;
    // Adds the printout twice under the same print function, once with one currency and once with
    // several.
    const auto both = [&all](const QString &name, const std::function<void(Company &)> &print) {
        all.append({name + QStringLiteral(", one currency"), false, print});
        all.append({name + QStringLiteral(", several currencies"), true, print});
    };
    for (int sortBy = 0; sortBy <= 7; ++sortBy)
        both(QStringLiteral("time logs %1").arg(sortBy), [sortBy](Company &c) { printTimeLogs(c, sortBy); });
    // Pointers to the company's invoice id members, one per invoice layout.
    const std::pair<const char *, int LongNamesInvoices::*> invoices[] = {
        {"invoice, standard with tax", &LongNamesInvoices::standard},
        {"invoice, several projects", &LongNamesInvoices::multiProject},
        {"invoice, by task and date", &LongNamesInvoices::byTaskDate},
        {"invoice, by task", &LongNamesInvoices::byTask},
        {"invoice, second currency", &LongNamesInvoices::otherCurrency}};
    for (const auto &[name, id] : invoices)
        both(QString::fromLatin1(name), [id](Company &c) { QVERIFY(PrintPostedInvoice(c.kv, c.invoices.*id)); });
    both(QStringLiteral("test invoice"), [](Company &c) {
        TTestXPosForm form(c.kv.InvoiceFontName, c.kv.LanguageMem);
        form.PrintTestInvoice();
    });
    for (int sortBy = 0; sortBy <= 3; ++sortBy)
        both(QStringLiteral("invoice list %1").arg(sortBy), [sortBy](Company &c) {
            TInvViewsDM views(c.kv);
            views.SelectInvoices(0, TInvViewsDM::InvoiceListOrder(sortBy), kFrom, kThru);
            std::unique_ptr<TInvoicesListRpt> report;
            // Sort orders 0 to 3 select the four invoice list forms, and 3 falls to the default.
            switch (sortBy) {
            case 0: report = std::make_unique<TInvoicesByDateRptForm>(); break;
            case 1: report = std::make_unique<TInvoicesByNoRptForm>(); break;
            case 2: report = std::make_unique<TInvoicesByClientDateRptForm>(); break;
            default: report = std::make_unique<TInvoicesByClientJobRptForm>(); break;
            }
            report->PrintReport(views);
        });
    for (bool byClient : {false, true})
        both(byClient ? QStringLiteral("payments by client") : QStringLiteral("payments by bank"),
             [byClient](Company &c) {
            const ArContext ctx = c.ar();
            TArRptDM ar(ctx.db(), ctx.billing);
            ar.LoadClientPayments(kFrom, kThru);
            // Sort 1 orders the payments by client and 0 by bank, matching the form chosen below.
            ar.SortClientPayments(byClient ? 1 : 0);
            std::unique_ptr<TClientPaymentsRpt> report;
            if (byClient)
                report = std::make_unique<TClientPaymentsByClientRptForm>();
            else
                report = std::make_unique<TClientPaymentsByBankRptForm>();
            report->PrintReport(ar, 0, 0);
        });
    // The A/R reports come as a plain and a multi-currency member.
    all.append({QStringLiteral("A/R activity"), false, [](Company &c) {
                    std::unique_ptr<TArActyRptForm> r(new TArActyRptForm(c.ar()));
                    r->PreviewReport(0, kFrom, kThru);
                }});
    all.append({QStringLiteral("A/R activity with currency"), true, [](Company &c) {
                    std::unique_ptr<TArActyRptForm> r(new TArActyWithCurrencyRptForm(c.ar()));
                    r->PreviewReport(0, kFrom, kThru);
                }});
    for (bool withCurrency : {false, true})
        all.append({withCurrency ? QStringLiteral("A/R detail aging with currency")
                                 : QStringLiteral("A/R detail aging"),
                    withCurrency, [withCurrency](Company &c) {
                        std::unique_ptr<TArDetailAgingRptForm> r(
                            withCurrency ? new TArDetailAgingWithCurrencyRptForm(c.ar())
                                         : new TArDetailAgingRptForm(c.ar()));
                        r->PreviewReport(0, kThru);
                    }});
    both(QStringLiteral("A/R summary aging"), [](Company &c) {
        std::unique_ptr<TArSummaryAgingRptForm> r(new TArSummaryAgingRptForm(c.ar()));
        r->PreviewReport(kThru);
    });
    both(QStringLiteral("statements"), [](Company &c) {
        TPrintObject prn;
        prn.Preview = true;
        TArStatements(c.ar()).PrintStatements(prn, kThru, 0);
    });
    both(QStringLiteral("client recap"), [](Company &c) {
        std::unique_ptr<TClientRecapRptForm> r(new TClientRecapRptForm(c.db(), AcctContext::from(c.kv), c.kv.CoName));
        r->PreviewReport(kFrom, kThru);
    });
    both(QStringLiteral("employee recap"), [](Company &c) {
        std::unique_ptr<TEmployeeRecapRptForm> r(
            new TEmployeeRecapRptForm(c.db(), AcctContext::from(c.kv), c.kv.CoName));
        r->PreviewReport(kFrom, kThru);
    });
    const TBillingsBy billings[] = {TBillingsBy::Client,   TBillingsBy::ClientTask,     TBillingsBy::ClientType,
                                    TBillingsBy::ClientTypeClient, TBillingsBy::Employee, TBillingsBy::EmployeeClient,
                                    TBillingsBy::EmployeeTask, TBillingsBy::Task};
    // Each billings grouping is named by its enum value and laid out with its own layout on a
    // portrait page.
    for (TBillingsBy by : billings)
        both(QStringLiteral("billings %1").arg(int(by)), [by](Company &c) {
            TSalesDM sales(c.kv.KVAcctDatabase, c.kv.MultiCurrencyFlag);
            sales.Load(by, kFrom, kThru);
            TPrintObject prn;
            prn.SetReportFormDefaults(poPortrait, true);
            TBillingsReport(prn, TBillingsLayout::For(by)).Build(sales.SalesMem, kFrom, kThru, c.kv.CoName);
            prn.EndReport();
        });
    for (int level = 0; level <= 2; ++level)
        both(QStringLiteral("worksheet %1").arg(level), [level](Company &c) {
            TInvoiceWorksheetForm view(c.kv);
            view.show();
            view.CutoffDateEdit->setDate(kThru);
            view.TotalByComboBox->setCurrentIndex(level);
            view.RefreshWorksheet();
            QVERIFY(clicks::clickAnchor(view.AdvPanel1, QStringLiteral("print")));
        });
    for (int sort = 0; sort <= 1; ++sort)
        both(QStringLiteral("worksheet detail %1").arg(sort), [sort](Company &c) {
            // The client with the most unbilled work.
            const int cltId = c.db()
                                  .scalar(QStringLiteral("SELECT CltId FROM TimeLog WHERE COALESCE(Billed, 0) = 0 "
                                                         "GROUP BY CltId ORDER BY count(*) DESC, CltId LIMIT 1"))
                                  .toInt();
            TInvoiceWorksheetDetailForm detail(c.kv);
            detail.LoadFor(cltId, kThru);
            detail.show();
            detail.SortByComboBox->setCurrentIndex(sort);
            QVERIFY(clicks::clickAnchor(detail.AdvPanel1, QStringLiteral("print")));
        });
    both(QStringLiteral("write-up / write-down"), [](Company &c) {
        // Every client and every employee is selected, with the full period as the date range.
        TParamsDM params(c.kv.KVAcctDatabase, false);
        params.ParamsMem.setValue(QStringLiteral("FromDate"), kFrom);
        params.ParamsMem.setValue(QStringLiteral("ThruDate"), kThru);
        for (const Record &r : c.db().query(QStringLiteral("SELECT ID, CltName FROM Clients")))
            params.SelClientsMem.append(
                TParamsDM::selClient(r.id(QStringLiteral("ID")), r.text(QStringLiteral("CltName"))));
        for (const Record &r : c.db().query(QStringLiteral("SELECT ID, EmpName FROM Employee")))
            params.SelEmployeeMem.append(
                TParamsDM::selEmployee(r.id(QStringLiteral("ID")), r.text(QStringLiteral("EmpName"))));
        std::unique_ptr<TClientWriteUpDownRptForm> r(
            new TClientWriteUpDownRptForm(c.db(), AcctContext::from(c.kv), c.kv.CoName));
        r->PreviewReport(params);
    });
    both(QStringLiteral("budget against actual"), [](Company &c) {
        std::unique_ptr<TJobsBudgetVsActualRptForm> r(
            new TJobsBudgetVsActualRptForm(c.db(), AcctContext::from(c.kv), c.kv.CoName));
        r->PreviewReport(0, 0, false);
    });
    // The reference lists.
    addList<TClientsRptForm>(all, QStringLiteral("clients list"));
    addList<TContactsRptForm>(all, QStringLiteral("contacts list"));
    addList<TEmployeesRptForm>(all, QStringLiteral("employees list"));
    addList<TCltTypesRptForm>(all, QStringLiteral("client types list"));
    addList<TCurrenciesRptForm>(all, QStringLiteral("currencies list"), true);
    addList<TBankAcctsRptForm>(all, QStringLiteral("bank accounts list"));
    addList<TBankAcctsWithCurrencyRptForm>(all, QStringLiteral("bank accounts list with currency"), true);
    addList<TExpenseCodesRptForm>(all, QStringLiteral("expense codes list"));
    addList<TTaskCodesRptForm>(all, QStringLiteral("task codes list"));
    addList<TClientsBillingRptForm>(all, QStringLiteral("client billing list"));
    addList<TClientsBillingWithCurrencyRptForm>(all, QStringLiteral("client billing list with currency"), true);
    all.append({QStringLiteral("projects list"), false, [](Company &c) {
                    TJobsListRptForm r(c.db(), c.kv.CoName);
                    r.ShowReport(0, 0, false);
                }});
    // The first job by ID gets 80 lines of notes, enough to run onto several pages.
    all.append({QStringLiteral("project notes"), false, [](Company &c) {
                    const Record job =
                        *c.db().queryOne(QStringLiteral("SELECT ID, JobName FROM Jobs ORDER BY ID LIMIT 1"));
                    QString notes;
                    for (int i = 0; i < 80; ++i)
                        notes += QStringLiteral("Note %1: the Westmoreland warehouse wants the Wholesale Machinery "
                                                "report weekly from now on, with every exception listed\r\n")
                                     .arg(i);
                    TPrintJobCommentsForm form(SetupContext::from(c.kv));
                    form.PrintJobNotes(job.integer(QStringLiteral("ID")), job.text(QStringLiteral("JobName")), notes);
                }});
    return all;
}

} // namespace

void TestEveryPrintout::cleanupTestCase()
{
    // Destroys the company at the end of the run, while the application object made by QTEST_MAIN
    // still exists, instead of at static destruction.
    company.reset();
}

void TestEveryPrintout::printoutStaysOnItsPage_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("index");
    const QVector<Printout> all = printouts();
    // One row for each style and printout. The style is carried as an int and turned back into a
    // LongText in the test.
    for (const auto &[styleName, style] : kStyles)
        for (int i = 0; i < all.size(); ++i)
            QTest::addRow("%s: %s", styleName, qPrintable(all[i].name)) << int(style) << i;
}

void TestEveryPrintout::printoutStaysOnItsPage()
{
    QFETCH(int, style);
    QFETCH(int, index);
    // The list is rebuilt here and the entry is picked by the index the data row stored.
    const Printout p = printouts().at(index);
    Company &c = companyOf(LongText(style));
    c.kv.MultiCurrencyFlag = p.multiCurrency;
    // The sink must exist before printing so that it collects the report.
    TCaptureSink sink;
    const QString pdfs = qEnvironmentVariable("KORVEL_PRINTOUT_PDFS");
    if (!pdfs.isEmpty()) {
        QString file = QString::fromLatin1(QTest::currentDataTag());
        // Each run of characters other than letters and digits becomes one dash, so "words: time
        // logs 0" is written as "words-time-logs-0.pdf".
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        const QString path = QDir(pdfs).filePath(file + QStringLiteral(".pdf"));
        sink.onReport = [path](TPrintObject &prn) { prn.WritePdf(path); };
    }
    p.print(c);
    c.kv.MultiCurrencyFlag = false;
    // Each printout must give exactly one captured report.
    QCOMPARE(sink.reports.size(), 1);
    const TCaptureSink::Report &r = sink.last();
    QVERIFY(r.pageCount >= 1);
    const QStringList faults = PrintedPageFaults(r);
    // Only the first 20 faults are logged, but the failure message gives the total.
    for (const QString &fault : faults.mid(0, 20))
        qInfo().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults on %2 pages").arg(faults.size()).arg(r.pageCount)));
}

// The print dialog offers each printout as a PDF named from the title it
// prints on its first page (in any case), never the program's name: one
// name for every report would have each PDF written over the last.
void TestEveryPrintout::printoutIsNamedFromItsTitle_data()
{
    QTest::addColumn<int>("index");
    const QVector<Printout> all = printouts();
    for (int i = 0; i < all.size(); ++i)
        QTest::addRow("%s", qPrintable(all[i].name)) << i;
}

void TestEveryPrintout::printoutIsNamedFromItsTitle()
{
    QFETCH(int, index);
    const Printout p = printouts().at(index);
    Company &c = companyOf(LongText::Words);
    c.kv.MultiCurrencyFlag = p.multiCurrency;
    TCaptureSink sink;
    p.print(c);
    c.kv.MultiCurrencyFlag = false;
    QCOMPARE(sink.reports.size(), 1);
    const TCaptureSink::Report &r = sink.last();
    const QString name = SuggestedPdfName(r.title);
    QVERIFY2(!r.title.trimmed().isEmpty(), "the printout has no title to be named from");
    // The program's own name is what every printout would share, so it must never be suggested.
    QVERIFY2(name != QStringLiteral("Korvel Project Billing.pdf"), qPrintable(name));
    // An invoice adds its number, printed on its first page too, so that
    // each invoice's PDF has a name of its own.
    const QStringList page = r.texts(1);
    const auto onPage = [&page](const QString &part) {
        return std::any_of(page.begin(), page.end(), [&part](const QString &t) { return t.contains(part); });
    };
    QString printed;
    // Looks for a text on the first page that starts the title, compared without case. What
    // follows it in the title must be nothing, or a space and then words found on the page as
    // well. For example, with a title of "Invoice 12" and the texts "INVOICE" and "12" on the
    // page, the rest " 12" is on the page, so the title counts as printed.
    for (const QString &text : page) {
        const QString t = text.trimmed(), title = r.title.trimmed();
        if (t.isEmpty() || !title.startsWith(t, Qt::CaseInsensitive))
            continue;
        const QString rest = title.mid(t.size());
        if (rest.isEmpty() || (rest.startsWith(' ') && onPage(rest.trimmed())))
            printed = title;
    }
    QVERIFY2(!printed.isEmpty(), qPrintable(QStringLiteral("\"%1\" is not printed on the first page").arg(r.title)));
    QCOMPARE(name.toUpper(), SuggestedPdfName(printed).toUpper());
}

// A time log whose description is taller than a page prints every one of
// its lines, in order, going on over as many pages as it takes.
void TestEveryPrintout::tallTimeLogGoesOnToTheNextPage_data()
{
    QTest::addColumn<int>("sortBy");
    for (int sortBy = 0; sortBy <= 7; ++sortBy)
        QTest::addRow("time logs %d", sortBy) << sortBy;
}

// The tall log is part of the company built in the Words style. Only its line marks are looked for
// on each page.
void TestEveryPrintout::tallTimeLogGoesOnToTheNextPage()
{
    QFETCH(int, sortBy);
    Company &c = companyOf(LongText::Words);
    TCaptureSink sink;
    printTimeLogs(c, sortBy);
    QCOMPARE(sink.reports.size(), 1);
    const TCaptureSink::Report &r = sink.last();
    QStringList marks;
    QSet<int> pages;
    for (int page = 1; page <= r.pageCount; ++page)
        for (const QString &text : r.texts(page))
            if (const QString t = text.trimmed();
                t.size() > 4 && t.at(0) == QLatin1Char('L') && t.at(4) == QLatin1Char(' ') && t.mid(1, 3).toInt() > 0) {
                marks << t.left(4);
                pages << page;
            }
    QStringList expected;
    for (int line = 1; line <= TallLogLines; ++line)
        expected << TallLogLineMark(line);
    QCOMPARE(marks, expected);
    QVERIFY2(pages.size() >= 2, "a description taller than a page fits on one page");
    const QStringList faults = PrintedPageFaults(r);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join(QLatin1Char('\n'))));
}


void TestEveryPrintout::listPrintsWholeOnAnA4Queue_data()
{
    QTest::addColumn<bool>("letterTaken"); // the queue takes Letter besides its A4
    QTest::newRow("A4 by default") << true;
    QTest::newRow("A4 alone") << false;
}

// The client phone list, printed from its preview to a queue whose default
// paper is A4 (which the print dialog leaves on the printer): the Letter
// page it was laid out on, or that page fitted into the part of the A4 the
// printer prints on, on a queue with no Letter; whole either way, every
// word of every page printed on the paper.
void TestEveryPrintout::listPrintsWholeOnAnA4Queue()
{
    QFETCH(bool, letterTaken);
    Company &c = companyOf(LongText::Words);
    // A4 is always offered. Letter is offered too in the first row.
    QList<QPageSize> papers{QPageSize(QPageSize::A4)};
    if (letterTaken)
        papers << QPageSize(QPageSize::Letter);
    // The queue's default paper is A4, and it has 12-unit margins on every side that it does not
    // print on.
    TestPrintQueue queue(QPageSize(QPageSize::A4), papers, QMarginsF(12, 12, 12, 12));
    TCaptureSink sink;
    // Instead of writing the report straight away, the sink opens its preview and marks every page
    // as finished. It then clicks the preview's print button, which sends one job to the test
    // queue.
    sink.onReport = [](TPrintObject &prn) {
        std::unique_ptr<TQReportsPreviewForm> form(TQReportsPreviewForm::CreatePreview(nullptr, &prn));
        form->FormShow();
        form->PageAvailable(prn.PageCount(), TQReportsPreviewForm::Status::Finished);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto *print = form->findChild<QToolButton *>("PrintBtn");
        QTest::mouseClick(print, Qt::LeftButton, {}, print->rect().center());
    };
    std::unique_ptr<TClientsRptForm> report(new TClientsRptForm(c.db(), c.kv.CoName));
    report->Preview();
    QCOMPARE(sink.reports.size(), 1);
    const TCaptureSink::Report &r = sink.last();
    QVERIFY(r.pageCount >= 1);
    QCOMPARE(queue.jobs.size(), 1);
    const TestPrintQueue::Job &job = queue.jobs.first();
    // The job goes out on Letter when the queue takes it and on A4 otherwise.
    QCOMPARE(job.option("media"), letterTaken ? QByteArray("Letter") : QByteArray("A4"));
    QList<QStringList> texts;
    for (int p = 1; p <= r.pageCount; ++p)
        texts << r.texts(p);
    QVERIFY(texts.first().contains("Page: 1"));
    // The job's pages are checked against the paper used, in points: Letter is 612 × 792 and A4 is
    // 595.276 × 841.89. The queue's unprintable margins are checked only when the page was fitted
    // into A4.
    const QStringList faults =
        JobFaults(job.file, letterTaken ? QSizeF(612, 792) : QSizeF(595.276, 841.89),
                  letterTaken ? QMarginsF() : queue.unprintable, texts);
    for (const QString &fault : faults.mid(0, 20))
        qInfo().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
}

QTEST_MAIN(TestEveryPrintout)
#include "tst_everyprintout.moc"
