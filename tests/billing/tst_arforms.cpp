#include "ArFixture.h"
#include "billing/ArStatements.h"
#include "billing/forms/ArDetailAgingRptForm.h"
#include "billing/forms/ArSummaryAgingRptForm.h"
#include "billing/forms/PrintArActyForm.h"
#include "billing/forms/PrintArStatementsForm.h"
#include "billing/forms/ViewArSummaryAgingForm.h"
#include "billing/forms/ViewClientArForm.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "print/CaptureSink.h"
#include "print/PrintObject.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

class TestArForms : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void summaryViewDrillsDown();
    void summaryReportContent();
    void detailAgingReportForOneClient();
    void activityDialogPreviewsItsChoice();
    void statementContent();
    void statementCaptions_data();
    void statementCaptions();
    void statementsWithoutOpenItems();

private:
    static ArContext context(ArFixture &f)
    {
        ArContext ctx = ArContext::fromCompany(f.company.companyDatabase());
        ctx.coName = "Sample Co";
        ctx.addr[0] = "1 Main Street";
        ctx.phoneNo = "555-0100";
        return ctx;
    }
    template <class T> static T *topLevel()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && !t->property("seen").toBool())
                return t;
        return nullptr;
    }
};

void TestArForms::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        delete w;
}

static QStringList cells(const QTableView *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, col).data(db::RecordTableModel::PlainTextRole).toString();
    return out;
}

void TestArForms::summaryViewDrillsDown()
{
    ArFixture f;
    ArContext ctx = context(f);
    auto *view = new TViewArSummaryAgingForm(ctx);
    QCOMPARE(view->AgingDateEdit->date(), QDate::currentDate());
    view->AgingDateEdit->setDate(QDate(2009, 2, 1));
    // The grid follows when the edit is left.
    QCOMPARE(cells(view->AgingGrid, 0).size(), 3);
    QCOMPARE(cells(view->AgingGrid, 3).value(0), QString("0.00"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(view->AgingDateEdit, &out);
    QCOMPARE(cells(view->AgingGrid, 0),
             QStringList({"Bluewater Printing", "Harbor Lumber & Supply", "TOTAL:"}));
    QCOMPARE(cells(view->AgingGrid, 3), QStringList({"1,260.00", "819.65", "2,079.65"}));
    QVERIFY(view->AgingGrid->model()->index(2, 1).data().toString().contains("<b>"));

    view->AgingGrid->selectRow(1);
    view->AdvPanel1AnchorClick("view");
    auto *clientAr = topLevel<TViewClientArForm>();
    QVERIFY(clientAr);
    clientAr->setProperty("seen", true);
    QCOMPARE(clientAr->CltNameEdit->text(), QString("Harbor Lumber & Supply"));
    QCOMPARE(clientAr->TotalDueEdit->text(), QString("819.65"));
    QCOMPARE(cells(clientAr->OpenItemsGrid, 0), QStringList({"005009"}));
    QCOMPARE(clientAr->AgingDate, QDate(2009, 2, 1));

    // The total row has no client: no items, the grand total.
    view->AgingGrid->selectRow(2);
    view->OpenClientAr();
    auto *totalAr = topLevel<TViewClientArForm>();
    QVERIFY(totalAr);
    QCOMPARE(totalAr->CltNameEdit->text(), QString());
    QCOMPARE(totalAr->TotalDueEdit->text(), QString("2,079.65"));
    QCOMPARE(totalAr->OpenItemsGrid->model()->rowCount(), 0);
}

void TestArForms::summaryReportContent()
{
    ArFixture f;
    ArContext ctx = context(f);
    TCaptureSink sink;
    (new TArSummaryAgingRptForm(ctx))->PreviewReport(QDate(2009, 2, 1));
    QCOMPARE(sink.reports.size(), 1);
    const QStringList page = sink.last().texts(1);
    for (const char *text : {"SAMPLE CO", "A/R SUMMARY AGING", "Aging Date: 01-Feb-2009", "CLIENT", "TotalDue**",
                             "91+ Days**", "Bluewater Printing", "Harbor Lumber & Supply", "1,260.00", "819.65",
                             "2,079.65", "** Denotes Local Currency (U.S. Dollars)"})
        QVERIFY2(page.contains(text), text);
    QVERIFY(page.indexOf("Bluewater Printing") < page.indexOf("Harbor Lumber & Supply"));

    f.db().exec("UPDATE ArOpen SET Balance = 0");
    (new TArSummaryAgingRptForm(ctx))->PreviewReport(QDate(2009, 2, 1));
    QCOMPARE(sink.last().pageCount, 1);
    const QStringList empty = sink.last().texts(1);
    QVERIFY(empty.contains("A/R SUMMARY AGING"));
    QVERIFY(!empty.contains("Bluewater Printing"));
    QVERIFY(!empty.contains("0.00"));
}

void TestArForms::detailAgingReportForOneClient()
{
    ArFixture f;
    ArContext ctx = context(f);
    TCaptureSink sink;
    (new TArDetailAgingRptForm(ctx))->PreviewReport(1, QDate(2009, 1, 31));
    const QStringList page = sink.last().texts(1);
    for (const char *text : {"A/R DETAIL AGING", "Aging Date: 31-Jan-2009", "Client:", "Harbor Lumber & Supply",
                             "005009", "1,819.65", "819.65", "40", "Client Totals:", "Report Totals:"})
        QVERIFY2(page.contains(text), text);
    QVERIFY(!page.contains("005010"));
    QCOMPARE(page.count("819.65"), 6); // balance and its bucket, in the row and both totals
}

void TestArForms::activityDialogPreviewsItsChoice()
{
    ArFixture f;
    f.db().exec("UPDATE ArActy SET Comments = 'Check held one week' WHERE ID = 7");
    ArContext ctx = context(f);
    TCaptureSink sink;
    auto *dialog = new TPrintArActyForm(ctx);
    QMetaObject::invokeMethod(dialog, "ShowFor", Q_ARG(int, 1), Q_ARG(QDate, QDate(2008, 12, 1)),
                              Q_ARG(QDate, QDate(2008, 12, 31)));
    QCOMPARE(dialog->CltIDCombo->currentText(), QString("Harbor Lumber & Supply"));
    QCOMPARE(dialog->FromDateEdit->date(), QDate(2008, 12, 1));
    dialog->ViewBtn->click();
    const QStringList page = sink.last().texts(1);
    for (const char *text : {"A/R ACTIVITY", "From: 01-Dec-2008 Thru: 31-Dec-2008", "Harbor Lumber & Supply",
                             "005008", "005009", "10452", "Payment", "Client Totals:", "Report Totals:",
                             "Check held one week"})
        QVERIFY2(page.contains(text), text);
    QVERIFY(!page.contains("Bluewater Printing"));
    QVERIFY(dialog->isVisible()); // stays open for another preview
}

void TestArForms::statementContent()
{
    ArFixture f;
    ArContext ctx = context(f);
    TCaptureSink sink;
    TPrintObject prn;
    prn.Preview = true;
    TArStatements(ctx).PrintStatements(prn, QDate(2008, 11, 7), 0); // 45 days before the invoices
    QCOMPARE(sink.last().pageCount, 2);
    const QStringList first = sink.last().texts(1);
    for (const char *text : {"SAMPLE CO", "1 MAIN STREET ", "STATEMENT", "07-Nov-2008 ", " Page: 1",
                             "Phone: 555-0100 ", "To:", "Bluewater Printing", "260 Mill Street", "Dover, NH 03820",
                             "Invoice No. / Reference No.", "005010", "22-Dec-2008", "Invoice", "1,260.00", "45",
                             "Aging Recap", "31 to 60 Days", "Total Due"})
        QVERIFY2(first.contains(text), text);
    QVERIFY(!first.contains("005009"));
    // Amount and balance, the balance line, the 31-60 bucket and the total.
    QCOMPARE(first.count("1,260.00"), 5);
    QCOMPARE(first.count("0.00"), 3);
    const QStringList second = sink.last().texts(2);
    for (const char *text : {" Page: 2", "Harbor Lumber & Supply", "005009", "1,819.65", "819.65"})
        QVERIFY2(second.contains(text), text);

    // One client only.
    TPrintObject one;
    one.Preview = true;
    TArStatements(ctx).PrintStatements(one, QDate(2008, 12, 31), 1);
    QCOMPARE(sink.last().pageCount, 1);
    QVERIFY(sink.last().texts(1).contains("Harbor Lumber & Supply"));
    QVERIFY(sink.last().texts(1).contains("9"));
}

void TestArForms::statementCaptions_data()
{
    QTest::addColumn<bool>("customised");
    QTest::newRow("default text") << false;
    QTest::newRow("company's caption") << true;
}

void TestArForms::statementCaptions()
{
    QFETCH(bool, customised);
    ArFixture f;
    f.db().exec("DELETE FROM Language WHERE LabelId = 108");
    if (customised)
        f.db().exec("INSERT INTO Language (LanguageId, LabelId, Caption) VALUES (1, 108, 'Amount Owing')");
    ArContext ctx = context(f);
    TCaptureSink sink;
    TPrintObject prn;
    prn.Preview = true;
    TArStatements(ctx).PrintStatements(prn, QDate(2008, 12, 31), 5);
    const QStringList page = sink.last().texts(1);
    QCOMPARE(page.contains("Amount Owing"), customised);
    QCOMPARE(page.contains("Total Due"), !customised);
}

void TestArForms::statementsWithoutOpenItems()
{
    ArFixture f;
    f.db().exec("UPDATE ArOpen SET Balance = 0");
    ArContext ctx = context(f);
    TCaptureSink sink;
    auto *dialog = new TPrintArStatementsForm(ctx);
    QCOMPARE(dialog->AgingDateEdit->date(), QDate::currentDate());
    dialog->show();
    dialog->PrintBtn->click();
    QCOMPARE(sink.last().pageCount, 1);
    QVERIFY(sink.last().texts(1).isEmpty());
}

QTEST_MAIN(TestArForms)
#include "tst_arforms.moc"
