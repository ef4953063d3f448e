#include "SampleCompany.h"
#include "ExpectedDialog.h"
#include "PageCheck.h"
#include "ReadBack.h"
#include "RegionTyping.h"
#include "ScreenCheck.h"
#include "Clicks.h"
#include "CurrencySteps.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/forms/EditCompanyForm.h"
#include "app/KVAcctDM.h"
#include "billing/InvTransDM.h"
#include "billing/forms/CellGrid.h"
#include "app/forms/ScreenRegistry.h"
#include "billing/forms/InvoiceClientsForm.h"
#include "billing/forms/PrintInvoiceForm.h"
#include "billing/forms/InvoiceWorksheetDetailForm.h"
#include "billing/forms/InvoiceWorksheetForm.h"
#include "billing/forms/SelectVoidDateForm.h"
#include "platform/ui/LinkHeader.h"
#include "billing/forms/ViewArSummaryAgingForm.h"
#include "billing/ArContext.h"
#include "billing/InvoicesListRpt.h"
#include "setup/forms/EditClientsWithCurrencyForm.h"
#include "setup/forms/EditCurrencyForm.h"
#include "setup/forms/SetupScreenContext.h"
#include "platform/core/Errors.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/Database.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/print/CaptureSink.h"
#include "print/forms/ExportGridsForm.h"
#include "print/forms/PrintReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QPushButton>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using ui::ScriptedMessages;

namespace {

struct Fixture
{
    TestEnv env;
    TKVAcctDM kv;
    Fixture()
    {
        installFirstCompany(kv, true);
        kv.InvoicesSettings.FromDate = QDate(2008, 12, 1);
        kv.InvoicesSettings.ThruDate = QDate(2008, 12, 31);
        kv.InvoicesSettings.SortBy = 1;
    }
    db::Database &db() { return kv.KVAcctDatabase.db(); }
    QVariant scalar(const QString &sql) { return db().scalar(sql); }
};

// A record of the given fields, to insert.
Record rec(std::initializer_list<std::pair<const char *, QVariant>> fields)
{
    Record r;
    for (const auto &[name, value] : fields)
        r.setValue(QString::fromLatin1(name), value);
    return r;
}

// Each row as the user reads it: an invoice by its number, any other row by
// its label, a blank row as "-".
QStringList rows(const TCellGrid &g, int labelCol, int idCol = -1)
{
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r) {
        const QString label = g.CellText(r, labelCol);
        if (idCol >= 0 && g.CellInt(r, TInvoiceClientsForm::KindCol) == TInvoiceClientsForm::InvoiceRow)
            out << g.CellText(r, idCol);
        else
            out << (label.isEmpty() ? QStringLiteral("-") : label);
    }
    while (!out.isEmpty() && out.last() == QLatin1String("-"))
        out.removeLast();
    return out;
}

int rowOfInvoice(const TCellGrid &g, int invNo)
{
    for (int r = 1; r < g.RowCount(); ++r)
        if (g.CellInt(r, TInvoiceClientsForm::KindCol) == 1 && g.CellInt(r, 1) == invNo)
            return r;
    return -1;
}

// Answers the "Date of Void" dialog with OK on the given date.
ui::ModalRunner voidOn(const QDate &date)
{
    return [date](QDialog *d) {
        auto *v = qobject_cast<TSelectVoidDateForm *>(d);
        if (!v)
            return int(QDialog::Rejected);
        v->VoidDateEdit->setDate(date);
        v->OkBtnClick();
        return v->result();
    };
}

} // namespace

class TestInvoiceViews : public QObject
{
    Q_OBJECT
private slots:
    void listRowsBySort_data();
    void listRowsBySort();
    void listTotalsAndEmptyRange();
    void datesInTheRegionsMonthNames();
    void clientsCurrencyHasNoTotals();
    void refreshRemembersDatesAndSort();
    void clientBoxOffersEveryActiveClient();
    void sameNamedClientsStayApart_data();
    void sameNamedClientsStayApart();
    void voidFromView_data();
    void voidFromView();
    void voidedInvoiceRefusedBeforeTheQuestions();
    void failedVoidReloadsTheList();
    void deleteVoidedInvoice_data();
    void deleteVoidedInvoice();
    void commandsOnATotalRowSaySo();
    void printsTheSelectedInvoice();
    void printAndVoidFromTheKeyboard();
    void shiftTabToVoidKeepsTheInvoice();
    void worksheetSummary_data();
    void worksheetSummary();
    void worksheetCutoffAndPrint();
    void worksheetTotalsInLocalCurrency();
    void worksheetTotalIsTheSumOfItsClientLines_data();
    void worksheetTotalIsTheSumOfItsClientLines();
    void worksheetOpensClientDetail();
    void detailSortsAndDescriptions();
    void detailShowsHoursThatMultiplyOutAndExportsThemAsStored();
    void worksheetsExportNumbersInTheirCurrency_data();
    void worksheetsExportNumbersInTheirCurrency();
    void clientsCurrencyExportNamesEachInvoicesCurrency();
    void openViewsFollowACurrencyChange();
    void totalsPastTheLimitLeftOutAndRowsListed();
};

void TestInvoiceViews::listRowsBySort_data()
{
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<QStringList>("expected");
    const QString date = "Totals for Date:", clt = "Totals for Client:", job = "Totals for Project:",
                  fin = "Final Totals:";
    QTest::newRow("date") << 0 << QStringList{"5007", date, "-", "5008", "5009", "5010", date, "-", fin};
    QTest::newRow("number") << 1 << QStringList{"5007", "5008", "5009", "5010", fin};
    QTest::newRow("client") << 2 << QStringList{"5010", clt, "-", "5008", "5009", clt, "-", "5007", clt, "-", fin};
    QTest::newRow("client / project")
        << 3 << QStringList{"5010", job, "-", clt, "-", "5008", "5009", job, "-", clt, "-", "5007", job, "-", clt, "-",
                            fin};
}

void TestInvoiceViews::listRowsBySort()
{
    QFETCH(int, sortBy);
    QFETCH(QStringList, expected);
    Fixture f;
    // Invoices of no project form their own group.
    f.db().exec("UPDATE Invoices SET JobId = 0");
    f.kv.InvoicesSettings.SortBy = sortBy;
    TInvoiceClientsForm view(f.kv);
    QCOMPARE(rows(*view.DataGrid, 3, 1), expected);
}

// In a German region the view's dates carry the German months, and a date
// typed back as the view shows it is taken.
void TestInvoiceViews::datesInTheRegionsMonthNames()
{
    ScopedRegionalSettings german(RegionalSettings::fromLocale(QLocale("de_DE")));
    Fixture f;
    f.kv.DateMask = false; // a date is typed as it is shown only without the mask of digits
    TInvoiceClientsForm view(f.kv);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    TCellGrid &g = *view.DataGrid;
    QCOMPARE(g.CellText(rowOfInvoice(g, 5009), 2), QString("22-Dez-2008"));
    ui::ScriptedMessages box;
    QVERIFY(clicks::typeInto(view.FromDateEdit, "01-Dez-2008"));
    QTest::keyClick(view.FromDateEdit, Qt::Key_Return);
    clicks::tab();
    QCOMPARE(box.count(), 0);
    QCOMPARE(view.FromDateEdit->date(), QDate(2008, 12, 1));
    QCOMPARE(view.FromDateEdit->text(), QString("01-Dez-2008"));
    // The English name is taken as well.
    QVERIFY(clicks::typeInto(view.FromDateEdit, "02-Dec-2008"));
    clicks::tab();
    QCOMPARE(box.count(), 0);
    QCOMPARE(view.FromDateEdit->date(), QDate(2008, 12, 2));
}

void TestInvoiceViews::listTotalsAndEmptyRange()
{
    Fixture f;
    TInvoiceClientsForm view(f.kv);
    TCellGrid &g = *view.DataGrid;
    const int last = g.RowCount() - 1;
    QCOMPARE(g.CellText(last, 3), QString("Final Totals:"));
    QCOMPARE(g.CellStyle(last, 7), TCellGrid::RightBold);
    QCOMPARE(g.CellText(last, 7), regional("4,842.15"));
    QCOMPARE(g.CellText(last, 8), regional("2,079.65"));
    const int r5009 = rowOfInvoice(g, 5009);
    QCOMPARE(g.CellText(r5009, 2), regionalDates("22-Dec-2008"));
    QVERIFY(g.CellText(r5009, 3).startsWith("Harbor Lumber & Supply\r\n"));
    QCOMPARE(g.CellText(r5009, 8), regional("819.65"));

    view.FromDateEdit->setDate(QDate(2009, 1, 1));
    view.ThruDateEdit->setDate(QDate(2009, 1, 31));
    view.RefreshInvoices();
    QCOMPARE(rows(g, 3, 1), QStringList{"Final Totals:"});
    QCOMPARE(g.CellText(1, 8), regional("0.00"));
    QCOMPARE(g.RowCount(), 100);
}

void TestInvoiceViews::clientsCurrencyHasNoTotals()
{
    Fixture f;
    f.kv.MultiCurrencyFlag = true;
    f.kv.InvoicesSettings.SortBy = 2;
    TInvoiceClientsForm view(f.kv);
    view.show();
    QVERIFY(view.AdvPanel1->text().contains("href=\"cltcurr\""));
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "cltcurr"));
    QCOMPARE(rows(*view.DataGrid, 3, 1), QStringList({"5010", "5008", "5009", "5007"}));
    TCaptureSink sink;
    ScriptedMessages messages;
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "printgrid"));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(sink.reports.size(), 0);

    Fixture single;
    TInvoiceClientsForm plain(single.kv);
    QVERIFY(!plain.AdvPanel1->text().contains("cltcurr"));
}

void TestInvoiceViews::refreshRemembersDatesAndSort()
{
    Fixture f;
    TInvoiceClientsForm view(f.kv);
    QCOMPARE(view.FromDateEdit->date(), QDate(2008, 12, 1));
    QCOMPARE(view.SortByComboBox->currentIndex(), 1);
    QCOMPARE(view.CltIdCombo->itemText(0), QString("< ALL Clients >"));
    view.FromDateEdit->setDate(QDate(2008, 12, 20));
    view.CltIdCombo->setCurrentIndex(view.CltIdCombo->findData(1));
    view.RefreshInvoices();
    QCOMPARE(rows(*view.DataGrid, 3, 1), QStringList({"5008", "5009", "Final Totals:"}));
    QCOMPARE(f.kv.InvoicesSettings.FromDate, QDate(2008, 12, 20));
    view.SortByComboBox->setCurrentIndex(0);
    emit view.SortByComboBox->activated(0);
    QCOMPARE(f.kv.InvoicesSettings.SortBy, 0);
}

// The client box offers every active client by name, after "< ALL Clients >";
// a client picked by typing its name lists that client's invoices alone.
void TestInvoiceViews::clientBoxOffersEveryActiveClient()
{
    Fixture f;
    f.db().exec("UPDATE Clients SET Active = 0 WHERE ID = 3");
    f.db().exec("INSERT INTO Clients (ID, CltName, Active) VALUES (950, 'Aardvark Surveys', 1)");
    QStringList active{"< ALL Clients >"};
    for (const Record &r : f.db().query("SELECT CltName FROM Clients WHERE Active = 1"))
        active << r.text("CltName");
    std::sort(active.begin() + 1, active.end());
    const QString inactive = f.scalar("SELECT CltName FROM Clients WHERE ID = 3").toString();

    TInvoiceClientsForm view(f.kv);
    view.show();
    QApplication::setActiveWindow(&view);
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QStringList offered;
    for (int i = 0; i < view.CltIdCombo->count(); ++i)
        offered << view.CltIdCombo->itemText(i);
    QCOMPARE(offered, active);
    QVERIFY(!offered.contains(inactive));
    QCOMPARE(view.CltIdCombo->currentText(), QString("< ALL Clients >"));
    QCOMPARE(view.CltIdCombo->findText("Aardvark Surveys"), 1);
    QCOMPARE(view.CltIdCombo->itemData(1).toInt(), 950);

    view.CltIdCombo->setFocus();
    QTest::keyClicks(view.CltIdCombo, "Harbor");
    QCOMPARE(view.CltIdCombo->currentText(), QString("Harbor Lumber & Supply"));
    QCOMPARE(rows(*view.DataGrid, 3, 1), QStringList({"5008", "5009", "Final Totals:"}));
}

void TestInvoiceViews::voidFromView_data()
{
    QTest::addColumn<int>("invNo");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("voided");
    QTest::addColumn<QStringList>("said");
    const QString ask5010 = "Void Invoice number 5010?";
    QTest::newRow("unpaid, yes") << 5010 << true << true << QStringList{ask5010};
    QTest::newRow("unpaid, no") << 5010 << false << false << QStringList{ask5010};
    QTest::newRow("paid") << 5009 << true << false
                          << QStringList{"Void Invoice number 5009?",
                                         "This Invoice has been paid.\r\nPlease Void any Payments before Voiding this "
                                         "Invoice.|Void Invoice"};
}

void TestInvoiceViews::voidFromView()
{
    QFETCH(int, invNo);
    QFETCH(bool, answerYes);
    QFETCH(bool, voided);
    QFETCH(QStringList, said);
    Fixture f;
    TInvoiceClientsForm view(f.kv);
    view.show();
    view.DataGrid->SelectRow(rowOfInvoice(*view.DataGrid, invNo));
    ScriptedMessages messages;
    messages.queue(answerYes ? QMessageBox::Yes : QMessageBox::No);
    ui::ScopedModalRunner runner(voidOn(QDate(2009, 1, 15)));
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "void"));
    QStringList got;
    for (const ui::MessageShown &m : messages.shown())
        got << (m.title == "Confirm" ? m.text : m.text + "|" + m.title);
    QCOMPARE(got, said);
    QCOMPARE(messages.shown().first().defaultButton, QMessageBox::No);
    QCOMPARE(f.db().scalar("SELECT Voided FROM Invoices WHERE InvNo = ?", {invNo}).toBool(), voided);
    if (voided) {
        QCOMPARE(f.db().scalar("SELECT VoidDate FROM Invoices WHERE InvNo = ?", {invNo}).toString(),
                 QString("2009-01-15"));
        QCOMPARE(view.DataGrid->CellText(rowOfInvoice(*view.DataGrid, invNo), 8), regional("0.00"));
    }
}

namespace {

// A second "Harbor Lumber & Supply" (a client of its own) and a second
// project of client 1 named as its first, with invoices on interleaved
// dates: client 1 on the 3rd (project 1), 4th (the other project) and 7th
// (project 1), the other client on the 5th and 6th.
struct SameNamesFixture : Fixture
{
    int twin = 0;
    SameNamesFixture()
    {
        twin = int(db().insert("Clients", rec({{"CltName", "Harbor Lumber & Supply"}, {"Active", true},
                                               {"DefaultCurrencyId", 1}})));
        const int job2 = int(db().insert("Jobs", rec({{"CltID", 1}, {"JobName", "Inventory Control System"}})));
        invoice(6001, 3, 1, 1);
        invoice(6002, 4, 1, job2);
        invoice(6003, 5, twin, 0);
        invoice(6004, 6, twin, 0);
        invoice(6005, 7, 1, 1);
        kv.InvoicesSettings.FromDate = QDate(2008, 12, 2);
        kv.InvoicesSettings.ThruDate = QDate(2008, 12, 10);
    }
    void invoice(int invNo, int day, int clt, int job)
    {
        db().insert("Invoices", rec({{"InvNo", invNo}, {"InvDate", QDate(2008, 12, day)}, {"TypeInvoice", 1},
                                     {"CltId", clt}, {"JobId", job}, {"TimeLogAmt", 1000000}, {"InvAmt", 1000000},
                                     {"TaxAmt", 0}, {"Balance", 1000000}, {"Voided", false}, {"CurrencyId", 1},
                                     {"ExchangeRate", 1.0}}));
    }
};

} // namespace

void TestInvoiceViews::sameNamedClientsStayApart_data()
{
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("grid");
    QTest::addColumn<QStringList>("printed");
    const QString clt = "Totals for Client:", job = "Totals for Project:", fin = "Final Totals:";
    const QString heading = "Client: Harbor Lumber & Supply", totals = "Totals for Harbor Lumber & Supply:";
    const QString project = "Inventory Control System", projectTotals = "Project Totals:";
    QTest::newRow("client / date")
        << 2 << "INVOICES (BY CLIENT/DATE)"
        << QStringList{"6001", "6002", "6005", clt, "-", "6003", "6004", clt, "-", fin}
        << QStringList{heading, "6001", project, "6002", project, "6005", project, totals,
                       heading, "6003", "6004", totals, fin};
    QTest::newRow("client / project / date")
        << 3 << "INVOICES (BY CLIENT/PROJECT/DATE)"
        << QStringList{"6001", "6005", job, "-", "6002", job, "-", clt, "-", "6003", "6004", job, "-", clt, "-", fin}
        << QStringList{heading, project, "6001", "6005", projectTotals, project, "6002", projectTotals, totals,
                       heading, "6003", "6004", projectTotals, totals, fin};
}

// Two clients of one name are two groups in the view and in its printout,
// and so are two projects of one name.
void TestInvoiceViews::sameNamedClientsStayApart()
{
    QFETCH(int, sortBy);
    QFETCH(QString, title);
    QFETCH(QStringList, grid);
    QFETCH(QStringList, printed);
    SameNamesFixture f;
    f.kv.InvoicesSettings.SortBy = sortBy;
    const ScopedScreen byClient("TInvoicesByClientDateRptForm", [] { return new TInvoicesByClientDateRptForm; });
    const ScopedScreen byProject("TInvoicesByClientJobRptForm", [] { return new TInvoicesByClientJobRptForm; });
    TInvoiceClientsForm view(f.kv);
    view.resize(900, 600);
    view.show();
    QCOMPARE(rows(*view.DataGrid, 3, 1), grid);

    TCaptureSink sink;
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "printgrid"));
    QCOMPARE(sink.reports.size(), 1);
    QStringList texts;
    for (int p = 1; p <= sink.last().pageCount; ++p)
        texts += sink.last().texts(p);
    QVERIFY(texts.contains(title));
    // The headings, invoice numbers and totals, in the order printed.
    const QRegularExpression wanted("^(Client: .*|Totals for .*|Project Totals:|Final Totals:|60\\d\\d|Inventory "
                                    "Control System)$");
    QCOMPARE(texts.filter(wanted), printed);
}

void TestInvoiceViews::voidedInvoiceRefusedBeforeTheQuestions()
{
    Fixture f;
    TInvoiceClientsForm view(f.kv);
    view.resize(900, 600);
    view.show();
    // Someone else voids 5010 after the list was loaded.
    const int id = f.db().scalar("SELECT ID FROM Invoices WHERE InvNo = 5010").toInt();
    TInvTransDM(f.kv).VoidInvoice(id, 5010, QDate(2009, 1, 2));
    QCOMPARE(view.DataGrid->CellText(rowOfInvoice(*view.DataGrid, 5010), 8), regional("1,260.00"));
    QVERIFY(clicks::clickCell(view.DataGrid, rowOfInvoice(*view.DataGrid, 5010) - 1, 1));
    ScriptedMessages messages;
    ui::ScopedModalRunner runner(voidOn(QDate(2009, 1, 15)));
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "void"));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text + "|" + messages.last().title,
             QString("Invoice 5010 has already been voided.|Void Invoice"));
    QCOMPARE(runner.count(), 0); // no date asked
    QCOMPARE(f.db().scalar("SELECT VoidDate FROM Invoices WHERE ID = ?", {id}).toString(), QString("2009-01-02"));
    // And the list shows it as it now stands.
    QCOMPARE(view.DataGrid->CellText(rowOfInvoice(*view.DataGrid, 5010), 8), regional("0.00"));
}

void TestInvoiceViews::failedVoidReloadsTheList()
{
    Fixture f;
    TInvoiceClientsForm view(f.kv);
    view.DataGrid->SelectRow(rowOfInvoice(*view.DataGrid, 5010));
    const int id = f.db().scalar("SELECT ID FROM Invoices WHERE InvNo = 5010").toInt();
    ScriptedMessages messages;
    messages.queue(QMessageBox::Yes);
    // While the void date is asked, someone else voids the invoice: the
    // void itself then fails.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        TInvTransDM(f.kv).VoidInvoice(id, 5010, QDate(2009, 1, 2));
        return voidOn(QDate(2009, 1, 15))(d);
    });
    QVERIFY_THROWS_EXCEPTION(AppError, view.VoidInvoice());
    QCOMPARE(f.db().scalar("SELECT VoidDate FROM Invoices WHERE ID = ?", {id}).toString(), QString("2009-01-02"));
    QCOMPARE(view.DataGrid->CellText(rowOfInvoice(*view.DataGrid, 5010), 8), regional("0.00"));
}

void TestInvoiceViews::deleteVoidedInvoice_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestInvoiceViews::deleteVoidedInvoice()
{
    QFETCH(bool, answerYes);
    Fixture f;
    const int id = f.db().scalar("SELECT ID FROM Invoices WHERE InvNo = 5010").toInt();
    TInvTransDM(f.kv).VoidInvoice(id, 5010, QDate(2009, 1, 2));
    TInvoiceClientsForm view(f.kv);
    view.DataGrid->SelectRow(rowOfInvoice(*view.DataGrid, 5010));
    ScriptedMessages messages;
    messages.queue(answerYes ? QMessageBox::Yes : QMessageBox::No);
    view.DataGridDblClick();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text,
             QString("Delete VOIDED Invoice 5010?\r\n\r\nWARNING, you will lose ALL history associated with this "
                     "Invoice."));
    QCOMPARE(messages.last().defaultButton, QMessageBox::No);
    QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM Invoices WHERE InvNo = 5010").toInt(), answerYes ? 0 : 1);
    QCOMPARE(rowOfInvoice(*view.DataGrid, 5010) > 0, !answerYes);
}

void TestInvoiceViews::printsTheSelectedInvoice()
{
    Fixture f;
    const ScopedScreen printer("TPrintInvoiceForm", [&f] { return new TPrintInvoiceForm(f.kv); });
    TInvoiceClientsForm view(f.kv);
    view.show();
    view.DataGrid->SelectRow(rowOfInvoice(*view.DataGrid, 5009));
    ScriptedMessages messages;
    TCaptureSink sink;
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "print"));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(sink.reports[0].texts(1).join(' ').contains(regional("1,819.65")));
}

// From the keyboard alone: arrows to the invoice in the grid, Tab on to
// "Print Invoice" or "Void" and Return, Shift+Tab back to the grid; Return
// on the voided row offers to delete it, as a double-click does.
void TestInvoiceViews::printAndVoidFromTheKeyboard()
{
    Fixture f;
    const ScopedScreen printer("TPrintInvoiceForm", [&f] { return new TPrintInvoiceForm(f.kv); });
    TInvoiceClientsForm view(f.kv);
    view.show();
    QVERIFY(clicks::activate(&view));
    view.DataGrid->setFocus();
    const auto toInvoice = [&](int invNo) {
        for (int i = 0; i < 20 && clicks::focused() != view.DataGrid; ++i)
            clicks::tab(true);
        const int row = rowOfInvoice(*view.DataGrid, invNo);
        QTest::keyClick(view.DataGrid, Qt::Key_Home);
        for (int i = 0; i < 50 && view.DataGrid->SelectedRow() < row; ++i)
            QTest::keyClick(view.DataGrid, Qt::Key_Down);
        return clicks::focused() == view.DataGrid && row > 0 && view.DataGrid->SelectedRow() == row;
    };

    ScriptedMessages messages;
    TCaptureSink sink;
    QVERIFY(toInvoice(5009));
    QVERIFY(clicks::keyAnchor(view.AdvPanel1, "print"));
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(sink.reports[0].texts(1).join(' ').contains(regional("1,819.65")));

    QVERIFY(toInvoice(5010));
    messages.queue(QMessageBox::Yes);
    ui::ScopedModalRunner runner(voidOn(QDate(2009, 1, 15)));
    QVERIFY(clicks::keyAnchor(view.AdvPanel1, "void", Qt::Key_Space));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QString("Void Invoice number 5010?"));
    QVERIFY(f.db().scalar("SELECT Voided FROM Invoices WHERE InvNo = 5010").toBool());

    QVERIFY(toInvoice(5010));
    messages.queue(QMessageBox::No);
    QTest::keyClick(view.DataGrid, Qt::Key_Return);
    QCOMPARE(messages.count(), 2);
    QVERIFY2(messages.last().text.startsWith("Delete VOIDED Invoice 5010?"), qPrintable(messages.last().text));
    QCOMPARE(f.db().scalar("SELECT count(*) FROM Invoices WHERE InvNo = 5010").toInt(), 1);
    QCOMPARE(sink.reports.size(), 1);
}

// Void and Print Invoice on a total or blank row say what to do instead of
// nothing; a double-click there does nothing.
void TestInvoiceViews::commandsOnATotalRowSaySo()
{
    Fixture f;
    f.kv.InvoicesSettings.SortBy = 2;
    TInvoiceClientsForm view(f.kv);
    view.show();
    ScriptedMessages messages;
    ui::ScopedModalRunner runner([](QDialog *) { return int(QDialog::Rejected); });
    QStringList said;
    for (int r : {2, 3, view.DataGrid->RowCount() - 1}) {
        view.DataGrid->SelectRow(r);
        QVERIFY(clicks::clickAnchor(view.AdvPanel1, "void"));
        QVERIFY(clicks::clickAnchor(view.AdvPanel1, "print"));
        view.DataGridDblClick();
    }
    for (const ui::MessageShown &m : messages.shown())
        said << m.title + ": " + m.text;
    const QString voidFirst = "Warning: Please select the Invoice to void in the list first.";
    const QString printFirst = "Warning: Please select the Invoice to print in the list first.";
    QCOMPARE(said, (QStringList{voidFirst, printFirst, voidFirst, printFirst, voidFirst, printFirst}));
    QCOMPARE(runner.count(), 0);
}

// Shift+Tab from the invoice chosen in the grid back to "Void" leaves the
// Client box on the way, which reads the list again: the invoice stays the
// current one, so Void voids it; "Print Invoice" right after prints it.
void TestInvoiceViews::shiftTabToVoidKeepsTheInvoice()
{
    Fixture f;
    const ScopedScreen printer("TPrintInvoiceForm", [&f] { return new TPrintInvoiceForm(f.kv); });
    TInvoiceClientsForm view(f.kv);
    view.show();
    QVERIFY(clicks::activate(&view));
    const int row = rowOfInvoice(*view.DataGrid, 5010);
    QVERIFY(row > 0);
    QVERIFY(clicks::clickCell(view.DataGrid, row - 1, 1));
    QCOMPARE(view.DataGrid->SelectedRow(), row);
    auto *links = qobject_cast<ui::LinkLabel *>(view.AdvPanel1);
    QVERIFY(links);
    bool passedClient = false;
    for (int i = 0; i < 40 && !(clicks::focused() == links && links->focusedLink() == "void"); ++i) {
        passedClient = passedClient || clicks::focused() == view.CltIdCombo;
        clicks::tab(true);
    }
    QVERIFY(passedClient);
    QCOMPARE(links->focusedLink(), QString("void"));
    QCOMPARE(view.DataGrid->SelectedRow(), row);

    ScriptedMessages messages;
    TCaptureSink sink;
    messages.queue(QMessageBox::Yes);
    ui::ScopedModalRunner runner(voidOn(QDate(2009, 1, 15)));
    QTest::keyClick(links, Qt::Key_Return);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QString("Void Invoice number 5010?"));
    QVERIFY(f.db().scalar("SELECT Voided FROM Invoices WHERE InvNo = 5010").toBool());
    QCOMPARE(view.DataGrid->SelectedRow(), rowOfInvoice(*view.DataGrid, 5010));

    // Print Invoice right after: the voided invoice, which says why it
    // prints nothing.
    QVERIFY(clicks::keyAnchor(view.AdvPanel1, "print"));
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.last().title + ": " + messages.last().text,
             QString("Print Invoice: Invoice 5010 has been voided: there is nothing on it to print."));
    QCOMPARE(sink.reports.size(), 0);

    // Back to another invoice by the arrows, forward to Print Invoice: it
    // prints, whatever lists were read on the way.
    for (int i = 0; i < 40 && clicks::focused() != view.DataGrid; ++i)
        clicks::tab();
    QTest::keyClick(view.DataGrid, Qt::Key_Home);
    const int paid = rowOfInvoice(*view.DataGrid, 5009);
    for (int i = 0; i < 50 && view.DataGrid->SelectedRow() < paid; ++i)
        QTest::keyClick(view.DataGrid, Qt::Key_Down);
    QCOMPARE(view.DataGrid->SelectedRow(), paid);
    for (int i = 0; i < 40 && !(clicks::focused() == links && links->focusedLink() == "print"); ++i)
        clicks::tab(true);
    QTest::keyClick(links, Qt::Key_Return);
    QCOMPARE(messages.count(), 2);
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(sink.reports[0].texts(1).join(' ').contains(regional("1,819.65")));
}

namespace {

// Client 2 (Whitfield & Kerr CPAs): project 900 "Audit" with two tasks and
// an expense, plus a time log without a project; client 3 (Granite Ridge
// Stone Co.): one time log whose Billed mark was never set.
struct WorkFixture : Fixture
{
    WorkFixture()
    {
        for (const char *t : {"TimeLog", "Expenses", "VenExps"})
            db().exec(QStringLiteral("UPDATE %1 SET Billed = 1").arg(QString::fromLatin1(t)));
        db().insert("Jobs", rec({{"ID", 900}, {"CltID", 2}, {"JobName", "Audit"}}));
        db().insert("TaskCode", rec({{"ID", 900}, {"Descr", "Fieldwork"}}));
        db().insert("TaskCode", rec({{"ID", 901}, {"Descr", "Review"}}));
        time(2, 900, 901, "2031-03-02", 1000000, 0);
        time(2, 900, 900, "2031-03-01", 2000000, 100000);
        time(2, 900, 900, "2031-03-03", 500000, 0);
        time(2, 0, 900, "2031-03-04", 300000, 0);
        time(3, 0, 900, "2031-03-05", 700000, 0, QVariant());
        time(3, 0, 900, "2031-03-11", 900000, 0); // after the cutoff
        db().insert("Expenses", rec({{"EmpId", 1}, {"CltId", 2}, {"JobId", 900}, {"ExpDate", "2031-03-01"},
                                     {"Descr", "Train fare"}, {"BillingAmt", 450000}, {"BillingTaxAmt", 0},
                                     {"Billed", false}, {"BillingCurrencyId", 1}}));
    }
    void time(int clt, int job, int task, const char *date, qint64 amt, qint64 tax, QVariant billed = false)
    {
        db().insert("TimeLog", rec({{"EmpID", 1}, {"CltID", clt}, {"JobID", job}, {"TaskID", task}, {"LogDate", date},
                                    {"Descr", QStringLiteral("Work %1").arg(date)}, {"NoHours", 1.0},
                                    {"BillingRate", 100.0}, {"BillingAmt", amt}, {"BillingTaxAmt", tax},
                                    {"Billed", billed}, {"BillingCurrencyId", 1}}));
    }
    static QDate cutoff() { return QDate(2031, 3, 10); }
};

// The label and the total of each worksheet line.
QStringList summary(const TCellGrid &g)
{
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r) {
        const QString total = g.CellText(r, 4);
        const QString label = g.CellText(r, 0);
        out << (total.isEmpty() ? label : label + "=" + total);
    }
    return out;
}

} // namespace

void TestInvoiceViews::worksheetSummary_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("expected");
    const QString ww = "Whitfield & Kerr CPAs", gr = "Granite Ridge Stone Co.";
    QTest::newRow("client") << 0 << QStringList{gr + "=70.00", ww + "=435.00", "Total to Bill: =505.00"};
    QTest::newRow("client / project")
        << 1 << QStringList{gr, "  NO Project Assigned=70.00", "Total for " + gr + ": =70.00", "",
                            ww, "  NO Project Assigned=30.00", "  Audit=405.00", "Total for " + ww + ": =435.00", "",
                            "Total to Bill: =505.00"};
    QTest::newRow("client / project / task")
        << 2 << QStringList{gr, "  NO Project Assigned", "      Fieldwork=70.00",
                            "  Total for NO Project Assigned: =70.00", "Total for " + gr + ": =70.00", "",
                            ww, "  NO Project Assigned", "      Fieldwork=30.00",
                            "  Total for NO Project Assigned: =30.00", "  Audit", "      Fieldwork=260.00",
                            "      Review=100.00", "      (01-Mar-2031) Train fare=45.00", "  Total for Audit: =405.00",
                            "Total for " + ww + ": =435.00", "", "Total to Bill: =505.00"};
}

void TestInvoiceViews::worksheetSummary()
{
    QFETCH(int, level);
    QFETCH(QStringList, expected);
    WorkFixture f;
    TInvoiceWorksheetForm view(f.kv);
    view.CutoffDateEdit->setDate(WorkFixture::cutoff());
    view.TotalByComboBox->setCurrentIndex(level);
    view.RefreshWorksheet();
    QCOMPARE(summary(*view.DataGrid), regionalText(expected));
    // Every line but the grand one names its client, blank rows included.
    const TCellGrid &g = *view.DataGrid;
    QCOMPARE(g.CellInt(g.RowCount() - 1, TInvoiceWorksheetForm::CltIdCol), 0);
    QCOMPARE(g.CellInt(1, TInvoiceWorksheetForm::CltIdCol), 3);
}

void TestInvoiceViews::worksheetCutoffAndPrint()
{
    WorkFixture f;
    TInvoiceWorksheetForm view(f.kv);
    view.show();
    view.CutoffDateEdit->setDate(QDate(2031, 3, 11));
    view.TotalByComboBox->setCurrentIndex(0);
    view.RefreshWorksheet();
    QCOMPARE(summary(*view.DataGrid).last(), regionalFigures("Total to Bill: =595.00"));
    view.CutoffDateEdit->setDate(QDate(2000, 1, 1));
    view.RefreshWorksheet();
    QCOMPARE(view.DataGrid->RowCount(), 2);
    QCOMPARE(summary(*view.DataGrid), QStringList{""});

    view.CutoffDateEdit->setDate(WorkFixture::cutoff());
    view.TotalByComboBox->setCurrentIndex(2);
    view.RefreshWorksheet();
    TCaptureSink sink;
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "print"));
    QCOMPARE(sink.reports.size(), 1);
    const QStringList texts = sink.last().texts(1);
    for (const QString &t : {QString("UNBILLED TIME AND EXPENSES"), QString("Cutoff: 10-Mar-2031"),
                             QString("Client / Project / Task"), QString("      (01-Mar-2031) Train fare"),
                             QString("Total to Bill: "), QString("505.00")})
        QVERIFY2(texts.contains(regionalText(t)), qPrintable(regionalText(t)));
    // Printed to a file, it is offered a name of its own.
    QCOMPARE(SuggestedPdfName(sink.last().title), QString("Unbilled Time and Expenses.pdf"));
}

// Clients billed in different currencies: each line in its client's
// currency, the total to bill in the local one.
void TestInvoiceViews::worksheetTotalsInLocalCurrency()
{
    WorkFixture f;
    f.db().insert("Currency", rec({{"ID", 2}, {"Descr", "Euros"}, {"Symbol", "EUR"},
                                                 {"InvDescr", "Euros"}, {"ExchangeRate", 1.2},
                                                 {"CurrencySymbol", "EUR "}}));
    f.db().exec("UPDATE Currency SET CurrencySymbol = '$' WHERE ID = 1");
    // Granite Ridge is billed in euros, its two lines (70.00 and, after the
    // cutoff, 90.00) entered in euros; Whitfield & Kerr keeps dollars and
    // has one more line entered in euros, which it sees in dollars.
    f.db().exec("UPDATE Clients SET DefaultCurrencyId = 2 WHERE ID = 3");
    f.db().exec("UPDATE TimeLog SET BillingCurrencyId = 2 WHERE CltID = 3");
    f.time(2, 0, 900, "2031-03-06", 1000000, 50000);
    f.db().exec("UPDATE TimeLog SET BillingCurrencyId = 2 WHERE CltID = 2 AND LogDate = '2031-03-06'");
    // Stored, as the company's settings are read from its data.
    f.kv.KVAcctDatabase.db().exec("UPDATE Defaults SET MultiCurrencyFlag = 1");
    f.kv.MultiCurrencyFlag = true;
    f.kv.ReadBaseCurrency();
    f.kv.LoadCurrencyMem();

    TInvoiceWorksheetForm view(f.kv);
    view.CutoffDateEdit->setDate(WorkFixture::cutoff());
    view.TotalByComboBox->setCurrentIndex(0);
    view.RefreshWorksheet();
    const TCellGrid &g = *view.DataGrid;
    // The clients' lines in their own currencies, and saying so: 70.00
    // euros; 435.00 dollars and the euro line's 100.00 + 5.00 tax as
    // 120.00 + 6.00.
    QCOMPARE(summary(g), regionalFigures({"Granite Ridge Stone Co.=EUR 70.00", "Whitfield & Kerr CPAs=$561.00",
                                          "Total to Bill: =$645.00"}));
    // The total is the sum of each line in dollars: the time 70.00 euros
    // (84.00) + 380.00 + 120.00, the expenses 45.00, the tax 10.00 + 6.00.
    const int grand = g.RowCount() - 1;
    QCOMPARE(g.CellText(grand, 1), regionalFigures("$584.00"));
    QCOMPARE(g.CellText(grand, 2), regionalFigures("$45.00"));
    QCOMPARE(g.CellText(grand, 3), regionalFigures("$16.00"));
    QCOMPARE(g.CellText(grand, 4), regionalFigures("$645.00"));

    TCaptureSink sink;
    view.AdvPanel1AnchorClick("print");
    // On paper each line names its currency once, its figures plain.
    const QStringList printed = sink.last().texts(1);
    for (const char *text : {"Granite Ridge Stone Co. (EUR)", "70.00", "Whitfield & Kerr CPAs ($)", "561.00",
                             "Total to Bill ($): ", "645.00"})
        QVERIFY2(printed.contains(regionalFigures(text)), qPrintable(text + (" not in " + printed.join('|'))));

    // Each client's total by project says its currency too.
    view.TotalByComboBox->setCurrentIndex(1);
    view.RefreshWorksheet();
    QVERIFY(summary(g).contains(regionalFigures("Total for Granite Ridge Stone Co.: =EUR 70.00")));
    QVERIFY(summary(g).contains(regionalFigures("  NO Project Assigned=70.00")));
}

void TestInvoiceViews::worksheetTotalIsTheSumOfItsClientLines_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("client") << 0;
    QTest::newRow("client / project / task") << 2;
}

// Clients billed in Swiss francs and in euros for work logged in dollars,
// each line worth a half cent: the total to bill in dollars is the sum of
// the clients' lines, each converted as it is shown, not of the work
// converted item by item, which comes to a few cents more.
void TestInvoiceViews::worksheetTotalIsTheSumOfItsClientLines()
{
    QFETCH(int, level);
    Fixture f;
    for (const char *t : {"TimeLog", "Expenses", "VenExps"})
        f.db().exec(QStringLiteral("UPDATE %1 SET Billed = 1").arg(QString::fromLatin1(t)));
    f.db().exec("UPDATE Currency SET CurrencySymbol = '$' WHERE ID = 1");
    f.db().insert("Currency", rec({{"ID", 2}, {"Descr", "Swiss Francs"}, {"Symbol", "CHF"}, {"InvDescr", "Francs"},
                                   {"ExchangeRate", 1.05}, {"CurrencySymbol", "CHF "}}));
    f.db().insert("Currency", rec({{"ID", 3}, {"Descr", "Euros"}, {"Symbol", "EUR"}, {"InvDescr", "Euros"},
                                   {"ExchangeRate", 1.2}, {"CurrencySymbol", "EUR "}}));
    f.db().exec("UPDATE Clients SET DefaultCurrencyId = 2 WHERE ID = 2");
    f.db().exec("UPDATE Clients SET DefaultCurrencyId = 3 WHERE ID = 3");
    // 1:05 at 127.50 is 138.125, billed 138.13, and 7.7% tax on it 10.636,
    // billed 10.64; one such log for Whitfield & Kerr, two for Granite Ridge.
    for (const int clt : {2, 3, 3})
        f.db().insert("TimeLog", rec({{"EmpID", 1}, {"CltID", clt}, {"JobID", 0}, {"TaskID", 1},
                                      {"LogDate", "2031-03-02"}, {"Descr", "Half-cent"}, {"NoHours", 65.0 / 60},
                                      {"BillingRate", 127.5}, {"BillingAmt", 1381300}, {"BillingTaxRate", 7.7},
                                      {"BillingTaxAmt", 106400}, {"Billed", false}, {"BillingCurrencyId", 1}}));
    f.db().exec("UPDATE Defaults SET MultiCurrencyFlag = 1");
    f.kv.MultiCurrencyFlag = true;
    f.kv.ReadBaseCurrency();
    f.kv.LoadCurrencyMem();

    TInvoiceWorksheetForm view(f.kv);
    view.show();
    view.CutoffDateEdit->setDate(QDate(2031, 3, 10));
    view.TotalByComboBox->setCurrentIndex(level);
    view.RefreshWorksheet();
    const TCellGrid &g = *view.DataGrid;
    // Each client's line in its currency: the log at 121.4286 francs an
    // hour is 131.55 and 10.13 tax; at 106.25 euros, 115.10 and 8.86 twice.
    const QString total = level == 0 ? QString() : QStringLiteral("Total for ");
    const QString colon = level == 0 ? QString() : QStringLiteral(": ");
    QVERIFY(summary(g).contains(regionalFigures(total + "Granite Ridge Stone Co." + colon + "=EUR 247.92")));
    QVERIFY(summary(g).contains(regionalFigures(total + "Whitfield & Kerr CPAs" + colon + "=CHF 141.68")));
    // In dollars, each line converted whole (the cent its parts miss going
    // to the largest): the francs' 141.68 are 148.76, as 138.12 and 10.64;
    // the euros' 247.92 are 297.50, as 276.24 and 21.26. Item by item it
    // would be 3 x 138.13 and 3 x 10.64, 446.31.
    const int grand = g.RowCount() - 1;
    QCOMPARE(g.CellText(grand, 0), QString("Total to Bill: "));
    const QStringList figures{"$414.36", "$0.00", "$31.90", "$446.26"};
    for (int c = 1; c <= 4; ++c)
        QCOMPARE(g.CellText(grand, c), regionalFigures(figures.at(c - 1)));

    // The printed worksheet adds the same, on the line of its label.
    TCaptureSink sink;
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "print"));
    const TCaptureSink::Report &report = sink.last();
    const QStringList faults = PrintedPageFaults(report);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    const QVector<TDrawnItem> &page = report.drawn.constLast();
    const TDrawnItem *label = nullptr;
    for (const TDrawnItem &item : page)
        if (item.kind == TDrawnItem::Text && item.text == "Total to Bill ($): ")
            label = &item;
    QVERIFY(label);
    QStringList printed;
    for (const TDrawnItem &item : page)
        if (item.kind == TDrawnItem::Text && item.x > label->x && qAbs(item.baseline - label->baseline) < 0.01)
            printed << item.text;
    QCOMPARE(printed, regionalFigures(QStringList{"414.36", "0.00", "31.90", "446.26"}));
}

void TestInvoiceViews::worksheetOpensClientDetail()
{
    WorkFixture f;
    TInvoiceWorksheetForm view(f.kv);
    view.show();
    view.CutoffDateEdit->setDate(WorkFixture::cutoff());
    view.RefreshWorksheet();
    QStringList shown;
    QStringList problems;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *detail = qobject_cast<TInvoiceWorksheetDetailForm *>(d);
        if (detail) {
            shown << detail->CltNameEdit->text() + "|" + detail->CutoffDateEdit->text();
            // The client's detail as it opens: every date, amount and heading in full.
            screencheck::savePicture(detail, "WorksheetDetail");
            problems << screencheck::problems(detail);
        }
        return int(QDialog::Rejected);
    });
    // The blank row after a client total opens that client; the grand line nothing.
    const int blank = 4;
    QCOMPARE(view.DataGrid->CellText(blank, 0), QString());
    view.DataGrid->SelectRow(blank);
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "viewdtl"));
    view.DataGrid->SelectRow(view.DataGrid->RowCount() - 1);
    view.ViewClientDetail();
    QCOMPARE(shown, QStringList{regionalDates("Granite Ridge Stone Co.|10-Mar-2031")});
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
}

void TestInvoiceViews::detailSortsAndDescriptions()
{
    WorkFixture f;
    TInvoiceWorksheetDetailForm detail(f.kv);
    detail.LoadFor(2, WorkFixture::cutoff());
    const auto lines = [&] {
        QStringList out;
        for (int r = 1; r < detail.DataGrid->RowCount(); ++r) {
            const QString amt = detail.DataGrid->CellText(r, 6);
            const QString tax = detail.DataGrid->CellText(r, 5);
            QString line = detail.DataGrid->CellText(r, 0).replace("\r\n", "/");
            if (!amt.isEmpty())
                line += "=" + amt + (tax.isEmpty() ? QString() : " tax " + tax);
            out << line;
        }
        return out;
    };
    QCOMPARE(lines(), regionalFigures({"No Project Assigned", "    Hours:", "Fieldwork/Work 2031-03-04=30.00",
                                   "Total Fieldwork: =30.00", "Total for Hours: =30.00", "",
                                   "Total for \"No Project Assigned\": =30.00", "",
                                   "Project: Audit", "    Hours:", "Fieldwork/Work 2031-03-01=210.00 tax 10.00",
                                   "Fieldwork/Work 2031-03-03=50.00", "Total Fieldwork: =260.00 tax 10.00",
                                   "Review/Work 2031-03-02=100.00", "Total Review: =100.00",
                                   "Total for Hours: =360.00 tax 10.00", "", "    Expenses:", "Train fare=45.00",
                                   "Total for Expenses: =45.00", "", "Total for Audit: =405.00 tax 10.00", "",
                                   "Total to Bill: =435.00 tax 10.00"}));
    detail.ShowDescrCheckBox->setChecked(false);
    detail.RefreshDetail();
    QCOMPARE(lines().at(2), regionalFigures("Fieldwork=30.00"));
    detail.SortByComboBox->setCurrentIndex(1);
    QCOMPARE(lines().mid(6, 6), regionalFigures({"Project: Audit", "    Hours:", "Work 2031-03-01=210.00 tax 10.00",
                                             "Work 2031-03-02=100.00", "Work 2031-03-03=50.00",
                                             "Total for Hours: =360.00 tax 10.00"}));
    detail.show();
    TCaptureSink sink;
    QVERIFY(clicks::clickAnchor(detail.AdvPanel1, "print"));
    QCOMPARE(SuggestedPdfName(sink.last().title), QString("Unbilled Time and Expenses (Detail).pdf"));
}

namespace {

// The local currency shows "CHF1,234.00"; Granite Ridge Stone Co. has a
// credit of 100.00 that turns its unbilled work into -30.00, and with two
// currencies it is billed in euros, shown "1,234.00EUR" (at 1.20 local).
struct CurrencyWorkFixture : WorkFixture
{
    explicit CurrencyWorkFixture(bool twoCurrencies)
    {
        db().exec("UPDATE Currency SET CurrencySymbol = 'CHF' WHERE ID = 1");
        db().insert("Currency", rec({{"ID", 2}, {"Descr", "Euros"}, {"Symbol", "EUR"}, {"InvDescr", "Euros"},
                                     {"ExchangeRate", 1.2}, {"CurrencySymbol", "%EUR"}}));
        time(3, 0, 900, "2031-03-07", -1000000, 0);
        if (twoCurrencies) {
            db().exec("UPDATE Clients SET DefaultCurrencyId = 2 WHERE ID = 3");
            db().exec("UPDATE TimeLog SET BillingCurrencyId = 2 WHERE CltID = 3");
            // Stored, as the company's settings are read from its data.
            db().exec("UPDATE Defaults SET MultiCurrencyFlag = 1");
            kv.MultiCurrencyFlag = true;
        }
        kv.ReadBaseCurrency();
        kv.LoadCurrencyMem();
    }
};

// Exports a screen's grid through its Export link and the dialog, as the
// user does, to `file` of the type its extension names.
void exportThroughLink(QLabel *links, const QString &file)
{
    const bool workbook = file.endsWith(".xlsx");
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *e = expectedDialog<TExportGridsForm>(d);
        if (!e)
            return int(QDialog::Rejected);
        e->SetItemIndex(workbook ? TExportGridsForm::ftExcel : TExportGridsForm::ftCsv);
        e->runSaveDialog = [&](const TSaveFileRequest &) { return file; };
        [&] { QVERIFY(clicks::click(e->findChild<QPushButton *>("SaveBtn"))); }();
        return e->result();
    });
    QVERIFY(clicks::clickAnchor(links, "export"));
    QCOMPARE(runner.count(), 1);
}

// An exported file read back: its heading row, then each row that holds an
// amount as "label|amount|...|currency", the amounts of `amountColumns` as
// the numbers the file holds (a blank one as 0, as a workbook holds it).
// A workbook's amount that is no number shows as "text:" and its text.
QStringList exportedAmounts(const QString &file, const QVector<int> &amountColumns, QStringList *heading)
{
    const bool workbook = file.endsWith(".xlsx");
    const QJsonArray rows = workbook ? readback::workbookRows(file) : readback::csvRows(file);
    const auto text = [workbook](const QJsonValue &cell) {
        // A line break as the file keeps it: the workbook escapes the
        // carriage return, which openpyxl leaves as it stands.
        return (workbook ? cell.toArray()[1].toString() : cell.toString())
            .replace("_x000D_\n", "/")
            .replace("\r\n", "/");
    };
    heading->clear();
    const QJsonArray first = rows.first().toArray();
    for (const QJsonValue &cell : first)
        *heading << text(cell);
    const int currencyAt = int(heading->indexOf("Currency"));
    QStringList out;
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        QStringList fields{text(row[0])};
        bool amounts = false;
        for (int c : amountColumns) {
            double value = 0;
            if (workbook) {
                const QJsonArray cell = row[c].toArray();
                if (cell[0].toString() != "n") {
                    fields << "text:" + cell[1].toString();
                    amounts = true;
                    continue;
                }
                value = cell[1].toDouble();
            } else if (!row[c].toString().isEmpty()) {
                // Written with the region's decimal separator, as a
                // spreadsheet of the region reads a number.
                bool ok = false;
                value = row[c].toString().replace(RegionalSettings::current().decimalSeparator, ".").toDouble(&ok);
                if (!ok)
                    value = qQNaN();
            }
            // Rounded to the cent in the file itself, never a double's tail.
            const QString cents = QString::number(value, 'f', 2);
            fields << (cents.toDouble() == value ? cents : QString::number(value, 'g', 17));
            amounts = amounts || value != 0;
        }
        if (currencyAt >= 0)
            fields << text(row[currencyAt]);
        if (amounts)
            out << fields.join('|');
    }
    return out;
}

} // namespace

// The client detail shows a line's hours with the decimals at which they
// times its rate is its amount (a minute at 95.00 is 0.01667, as 0.0167
// would give 1.59); its export writes the hours as they are stored.
void TestInvoiceViews::detailShowsHoursThatMultiplyOutAndExportsThemAsStored()
{
    WorkFixture f;
    const struct
    {
        const char *date;
        double hours, rate;
        qint64 amount;
        QStringList shown; // hours, rate, amount
        QString stored;    // the hours in a comma-separated file
    } lines[] = {{"2031-03-06", 8 + 1.0 / 6, 90, 7350000, {"8.1667", "90.00", "735.00"}, "8.1666666667"},
                 {"2031-03-08", 1.0 / 60, 95, 15800, {"0.01667", "95.00", "1.58"}, "0.0166666667"}};
    for (const auto &l : lines)
        f.db().insert("TimeLog", rec({{"EmpID", 1}, {"CltID", 2}, {"JobID", 900}, {"TaskID", 900},
                                      {"LogDate", l.date}, {"Descr", QStringLiteral("Work %1").arg(l.date)},
                                      {"NoHours", l.hours}, {"NoHoursBilled", l.hours}, {"BillingRate", l.rate},
                                      {"RateBilled", l.rate}, {"BillingAmt", l.amount}, {"AmtBilled", l.amount},
                                      {"BillingTaxAmt", 0}, {"TaxAmtBilled", 0}, {"Billed", false},
                                      {"BillingCurrencyId", 1}}));
    TInvoiceWorksheetDetailForm detail(f.kv);
    detail.LoadFor(2, WorkFixture::cutoff());
    detail.show();
    const TCellGrid &g = *detail.DataGrid;
    for (const auto &l : lines) {
        int row = -1;
        for (int r = 1; r < g.RowCount() && row < 0; ++r)
            if (g.CellText(r, 0).endsWith(QStringLiteral("Work %1").arg(l.date)))
                row = r;
        QVERIFY2(row > 0, l.date);
        QCOMPARE(QStringList({g.CellText(row, 2), g.CellText(row, 3), g.CellText(row, 4)}), regional(l.shown));
    }
    for (const char *type : {".xlsx", ".csv"}) {
        const QString file = f.env.path(QString("hours") + type);
        exportThroughLink(detail.AdvPanel1, file);
        const bool workbook = file.endsWith(".xlsx");
        const QJsonArray rows = workbook ? readback::workbookRows(file) : readback::csvRows(file);
        for (const auto &l : lines) {
            QJsonArray row;
            for (const QJsonValue &r : rows) {
                const QJsonValue label = r.toArray()[0];
                if ((workbook ? label.toArray()[1].toString() : label.toString()).endsWith(l.date))
                    row = r.toArray();
            }
            QVERIFY2(!row.isEmpty(), l.date);
            if (workbook) {
                QCOMPARE(row[2].toArray()[0].toString(), QString("n"));
                QVERIFY2(qAbs(row[2].toArray()[1].toDouble() - l.hours) < 1e-12, l.date);
                QCOMPARE(row[3].toArray()[1].toDouble(), l.rate);
            } else {
                QCOMPARE(row[2].toString(), regional(l.stored));
            }
        }
    }
}

void TestInvoiceViews::worksheetsExportNumbersInTheirCurrency_data()
{
    QTest::addColumn<bool>("twoCurrencies");
    QTest::addColumn<QStringList>("summaryHeading");
    QTest::addColumn<QStringList>("summary");
    QTest::addColumn<QStringList>("detailHeading");
    const QString gr = "Granite Ridge Stone Co.", ww = "Whitfield & Kerr CPAs";
    // Each client's lines in its own currency, the total to bill in the
    // local one: -30.00 euros are -36.00 francs.
    QTest::newRow("two currencies")
        << true
        << QStringList{"Client / Project", "Time", "Expenses", "Tax", "Total to Invoice", "Currency"}
        << QStringList{"  NO Project Assigned|-30.00|0.00|0.00|-30.00|EUR",
                       "Total for " + gr + ": |-30.00|0.00|0.00|-30.00|EUR",
                       "  NO Project Assigned|30.00|0.00|0.00|30.00|CHF",
                       "  Audit|350.00|45.00|10.00|405.00|CHF",
                       "Total for " + ww + ": |380.00|45.00|10.00|435.00|CHF",
                       "Total to Bill: |344.00|45.00|10.00|399.00|CHF"}
        << QStringList{"Project / Description", "Date", "Hours / Units", "Rate", "Amount (EUR)", "Tax (EUR)",
                       "Amount to Bill (EUR)", "Emp."};
    // One currency, which the screens never show: nothing to name.
    QTest::newRow("one currency")
        << false << QStringList{"Client / Project", "Time", "Expenses", "Tax", "Total to Invoice"}
        << QStringList{"  NO Project Assigned|-30.00|0.00|0.00|-30.00",
                       "Total for " + gr + ": |-30.00|0.00|0.00|-30.00",
                       "  NO Project Assigned|30.00|0.00|0.00|30.00", "  Audit|350.00|45.00|10.00|405.00",
                       "Total for " + ww + ": |380.00|45.00|10.00|435.00", "Total to Bill: |350.00|45.00|10.00|405.00"}
        << QStringList{"Project / Description", "Date", "Hours / Units", "Rate", "Amount", "Tax", "Amount to Bill",
                       "Emp."};
}

// Every amount, subtotal and total of both worksheets reaches a workbook
// and a comma-separated file as a number, whatever template the screen
// shows it in, with its currency named.
void TestInvoiceViews::worksheetsExportNumbersInTheirCurrency()
{
    QFETCH(bool, twoCurrencies);
    QFETCH(QStringList, summaryHeading);
    QFETCH(QStringList, summary);
    QFETCH(QStringList, detailHeading);
    CurrencyWorkFixture f(twoCurrencies);
    TInvoiceWorksheetForm view(f.kv);
    view.show();
    view.CutoffDateEdit->setDate(WorkFixture::cutoff());
    view.TotalByComboBox->setCurrentIndex(1);
    view.RefreshWorksheet();
    // The screen shows the templates that the export strips.
    const TCellGrid &g = *view.DataGrid;
    QCOMPARE(g.CellText(3, 4), regional(twoCurrencies ? "-30.00EUR" : "-30.00"));
    QCOMPARE(g.CellText(g.RowCount() - 1, 4), regional(twoCurrencies ? "CHF399.00" : "405.00"));

    TInvoiceWorksheetDetailForm detail(f.kv);
    detail.LoadFor(3, WorkFixture::cutoff());
    detail.show();
    const QStringList detailRows{"Fieldwork/Work 2031-03-05|70.00|0.00|70.00",
                                 "Fieldwork/Work 2031-03-07|-100.00|0.00|-100.00",
                                 "Total Fieldwork: |-30.00|0.00|-30.00",
                                 "Total for Hours: |-30.00|0.00|-30.00",
                                 "Total for \"No Project Assigned\": |-30.00|0.00|-30.00",
                                 "Total to Bill: |-30.00|0.00|-30.00"};
    for (const char *type : {".xlsx", ".csv"}) {
        const QString summaryFile = f.env.path(QString("worksheet") + type);
        exportThroughLink(view.AdvPanel1, summaryFile);
        QStringList heading;
        QCOMPARE(exportedAmounts(summaryFile, {1, 2, 3, 4}, &heading), summary);
        QCOMPARE(heading, summaryHeading);

        const QString detailFile = f.env.path(QString("detail") + type);
        exportThroughLink(detail.AdvPanel1, detailFile);
        QCOMPARE(exportedAmounts(detailFile, {4, 5, 6}, &heading), detailRows);
        QCOMPARE(heading, detailHeading);
    }
}

// In the clients' currency each invoice shows its own currency bare; the
// export names it beside the amounts, so that a spreadsheet never adds euros
// to francs unknowingly.
void TestInvoiceViews::clientsCurrencyExportNamesEachInvoicesCurrency()
{
    Fixture f;
    f.db().exec("UPDATE Currency SET CurrencySymbol = 'CHF' WHERE ID = 1");
    f.db().insert("Currency", rec({{"ID", 2}, {"Descr", "Euros"}, {"Symbol", "EUR"}, {"InvDescr", "Euros"},
                                   {"ExchangeRate", 1.2}, {"CurrencySymbol", "%EUR"}}));
    f.db().exec("UPDATE Invoices SET CurrencyId = 2, ExchangeRate = 1.2 WHERE InvNo = 5010");
    f.db().exec("UPDATE Defaults SET MultiCurrencyFlag = 1");
    f.kv.MultiCurrencyFlag = true;
    f.kv.ReadBaseCurrency();
    f.kv.LoadCurrencyMem();
    TInvoiceClientsForm view(f.kv);
    view.show();
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "cltcurr"));
    const TCellGrid &g = *view.DataGrid;
    const QString total5010 = g.CellText(rowOfInvoice(g, 5010), 7);
    QVERIFY2(!total5010.contains("EUR") && !total5010.contains("CHF"), qPrintable(total5010));
    for (const char *type : {".xlsx", ".csv"}) {
        const QString file = f.env.path(QString("invoices") + type);
        exportThroughLink(view.AdvPanel1, file);
        QStringList heading;
        // The invoice number, then the five amounts.
        const QStringList rows = exportedAmounts(file, {1, 4, 5, 6, 7, 8}, &heading);
        QCOMPARE(heading.last(), QString("Currency"));
        QCOMPARE(rows.size(), 4);
        for (const QString &row : rows) {
            const QStringList fields = row.split('|');
            const bool euros = fields.at(1).contains("5010");
            QCOMPARE(fields.last(), QString(euros ? "EUR" : "CHF"));
            if (euros)
                QCOMPARE(fields.at(5), AmountFromText(total5010).toPlainText(2));
        }
    }
}

namespace {

// Every cell of the grid's rows, as the user reads them.
QStringList cells(const TCellGrid &g, int columns)
{
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << g.CellText(r, c);
        out << row.join('|');
    }
    return out;
}

} // namespace

// The Invoices view and the worksheet stay open while multiple currencies
// are switched on, a currency is added and a client is given it, each
// through its screen: both show at once what they would show opened now
// (the currency links, each client's line in its currency, the totals in
// the local one), and an invoice in the client's currency counts in the
// totals at its rate.
void TestInvoiceViews::openViewsFollowACurrencyChange()
{
    WorkFixture f;
    ScriptedMessages messages;
    TInvoiceClientsForm view(f.kv);
    view.show();
    TInvoiceWorksheetForm sheet(f.kv);
    sheet.show();
    sheet.CutoffDateEdit->setDate(WorkFixture::cutoff());
    sheet.TotalByComboBox->setCurrentIndex(0);
    sheet.RefreshWorksheet();
    QVERIFY(!clicks::anchors(view.AdvPanel1).contains("cltcurr"));
    const QStringList sheetBefore = summary(*sheet.DataGrid);
    // As a view or a worksheet opened now shows the company.
    const auto freshView = [&] {
        TInvoiceClientsForm fresh(f.kv);
        return cells(*fresh.DataGrid, 9);
    };
    const auto freshSheet = [&] {
        TInvoiceWorksheetForm fresh(f.kv);
        fresh.CutoffDateEdit->setDate(WorkFixture::cutoff());
        fresh.TotalByComboBox->setCurrentIndex(0);
        fresh.RefreshWorksheet();
        return summary(*fresh.DataGrid);
    };

    QVERIFY(currencysteps::switchMultiCurrency(f.kv));
    QVERIFY(f.kv.MultiCurrencyFlag);
    QTRY_VERIFY(clicks::anchors(view.AdvPanel1).contains("cltcurr"));
    QCOMPARE(cells(*view.DataGrid, 9), freshView());
    QCOMPARE(summary(*sheet.DataGrid), freshSheet());

    const int cad = currencysteps::addCurrency(f.kv, "Canadian Dollars", "CAD", "0.7843");
    QVERIFY(cad > 1);
    QVERIFY(currencysteps::giveClientCurrency(f.kv, 3, "Granite Ridge Stone Co.", "Canadian Dollars"));
    QCOMPARE(f.scalar("SELECT DefaultCurrencyId FROM Clients WHERE ID = 3").toInt(), cad);
    // Granite Ridge's line in Canadian dollars, saying so; the total in the local
    // currency, as before.
    QTRY_COMPARE(summary(*sheet.DataGrid), freshSheet());
    QVERIFY(summary(*sheet.DataGrid) != sheetBefore);
    QVERIFY2(summary(*sheet.DataGrid).first().startsWith("Granite Ridge Stone Co.=CAD "),
             qPrintable(summary(*sheet.DataGrid).join('|')));
    QCOMPARE(summary(*sheet.DataGrid).last(), regionalFigures("Total to Bill: =USD 505.00"));

    // Its invoice of 400.00 Canadian dollars counts as 313.72 in the local total.
    f.db().exec("INSERT INTO Invoices (InvNo, InvDate, CltId, JobId, TypeInvoice, TimeLogAmt, ExpensesAmt, InvAmt, "
                "TaxAmt, DepositAmt, Balance, Voided, CurrencyId, ExchangeRate) VALUES (5011, '2008-12-30', 3, 0, 1, "
                "4000000, 0, 4000000, 0, 0, 4000000, 0, ?, 0.7843)",
                {cad});
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "refresh"));
    QCOMPARE(cells(*view.DataGrid, 9), freshView());
    const TCellGrid &g = *view.DataGrid;
    QCOMPARE(g.CellText(g.RowCount() - 1, 3), QString("Final Totals:"));
    QVERIFY2(g.CellText(g.RowCount() - 1, 7).endsWith(regional("5,155.87")), qPrintable(g.CellText(g.RowCount() - 1, 7)));
    QCOMPARE(messages.count(), 0);
}

// Two invoices of 900 trillion and open items of as much, put into the data
// by other means than posting: the Invoices view and the A/R view still
// open and list every row, leave out the totals that cannot be held saying
// so, and one of the invoices is voided from the view.
void TestInvoiceViews::totalsPastTheLimitLeftOutAndRowsListed()
{
    Fixture f;
    const QString huge = "9000000000000000000";
    f.db().exec("UPDATE Invoices SET TimeLogAmt = " + huge + ", InvAmt = " + huge + ", Balance = " + huge
                + " WHERE InvNo IN (5009, 5010)");
    f.db().exec("UPDATE ArOpen SET Amt = " + huge + ", Balance = " + huge);
    QVERIFY(f.scalar("SELECT COUNT(*) FROM ArOpen").toInt() >= 2);
    ScriptedMessages messages;

    TInvoiceClientsForm view(f.kv);
    view.show();
    TCellGrid &g = *view.DataGrid;
    QCOMPARE(rows(g, 3, 1), QStringList({"5007", "5008", "5009", "5010", "Final Totals:"}));
    const int last = g.RowCount() - 1;
    // The time, the total and the balance cannot be held; the expenses and
    // the tax are shown as ever.
    QCOMPARE(g.CellText(last, 4), QString("too large"));
    QCOMPARE(g.CellText(last, 7), QString("too large"));
    QCOMPARE(g.CellText(last, 8), QString("too large"));
    for (int c : {5, 6})
        QVERIFY(!g.CellText(last, c).isEmpty() && g.CellText(last, c) != "too large");

    {
        TViewArSummaryAgingForm ar(ArContext::fromKVAcct(f.kv));
        ar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ar));
        QAbstractItemModel &m = *ar.AgingGrid->model();
        QStringList names;
        for (int r = 0; r < m.rowCount(); ++r)
            names << m.index(r, 0).data().toString();
        QVERIFY2(names.size() >= 2 && names.last().contains("TOTAL:"), qPrintable(names.join('|')));
        const QString total = m.index(m.rowCount() - 1, 1).data().toString();
        QVERIFY2(total.contains("too large"), qPrintable(total));
    }

    view.DataGrid->SelectRow(rowOfInvoice(g, 5010));
    messages.queue(QMessageBox::Yes);
    ui::ScopedModalRunner runner(voidOn(QDate(2009, 1, 15)));
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "void"));
    QVERIFY(f.db().scalar("SELECT Voided FROM Invoices WHERE InvNo = 5010").toBool());
    QCOMPARE(g.CellText(rowOfInvoice(g, 5010), 8), regional("0.00"));
    QCOMPARE(messages.count(), 1); // the question alone
}

QTEST_MAIN(TestInvoiceViews)
#include "tst_invoiceviews.moc"
