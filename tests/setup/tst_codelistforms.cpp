#include "Clicks.h"
#include "SetupTestCompany.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/RegionalSettings.h"
#include "platform/ui/Messages.h"
#include "setup/forms/CodeListForms.h"

#include <QLabel>
#include <QTableWidget>
#include <QtTest>

using ui::ScriptedMessages;

// Stands in for a list report: counts its previews.
class FakeListReport : public QObject
{
    Q_OBJECT
public:
    static inline int previews = 0;
    Q_INVOKABLE void Preview() { ++previews; }
};

namespace {

QStringList column(const TCodeListForm &f, int col, int rows)
{
    QStringList out;
    for (int r = 0; r < rows; ++r)
        out << f.cellText(r, col);
    return out;
}

QStringList stored(SetupTestCompany &c, const QString &sql)
{
    QStringList out;
    for (const Record &r : c.db().query(sql))
        out << r.text(r.fieldNames().first());
    return out;
}

QString said(const ScriptedMessages &m)
{
    return m.last().title + ": " + m.last().text;
}

} // namespace

class TestCodeListForms : public QObject
{
    Q_OBJECT
private slots:
    void loadsTheTableInOrder();
    void newRowsAreSavedInOrder();
    void clearedNameLeavesTheRowAsItWas();
    void deleteRow_data();
    void deleteRow();
    void closeAndPrintAsk_data();
    void closeAndPrintAsk();
    void leavingACell_data();
    void leavingACell();
    void invoiceTypesSaveBothColumns();
};

void TestCodeListForms::loadsTheTableInOrder()
{
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    TSetupTaskCodesForm f(c.context());
    QCOMPARE(f.windowTitle(), "Task Codes");
    QCOMPARE(f.DataGrid->rowCount(), TCodeListForm::InitialRows);
    QVERIFY(f.DataGrid->isColumnHidden(f.idColumn()));
    const QStringList names = stored(c, "SELECT Descr FROM TaskCode ORDER BY Descr");
    QCOMPARE(column(f, 1, int(names.size()) + 1), names + QStringList{""});
    const int monthly = int(names.indexOf("Monthly Support"));
    QCOMPARE(f.cellText(monthly, 2), "500.00");
    QCOMPARE((QStringList{f.cellText(monthly, 3), f.cellText(monthly, 4), f.cellText(monthly, 5)}),
             (QStringList{"Y", "Y", "Y"}));
    QCOMPARE(f.cellText(0, 3), "N");
    QCOMPARE(f.DataGrid->currentRow(), 0);
    QVERIFY(!f.changed());
}

void TestCodeListForms::newRowsAreSavedInOrder()
{
    SetupTestCompany c;
    c.db().exec("DELETE FROM TaskCode WHERE ID > 3");
    TSetupTaskCodesForm f(c.context());
    f.show();
    f.setCellText(4, 1, "  Analysis ");
    f.setCellText(4, 2, "80");
    f.setCellText(4, 3, "Y");
    QVERIFY(f.changed());
    QVERIFY(clicks::clickAnchor(f.AdvPanel1, "new"));
    QCOMPARE(f.DataGrid->currentRow(), 3);
    QVERIFY(clicks::clickAnchor(f.AdvPanel1, "save"));
    QVERIFY(!f.changed());
    QCOMPARE(column(f, 1, 6), (QStringList{"Analysis", "Client Support", "Design", "Programming", "", ""}));
    const Record r = *c.db().queryOne("SELECT * FROM TaskCode WHERE Descr = 'Analysis'");
    QCOMPARE(r.real("Rate"), 80.0);
    QVERIFY(r.flag("NonHourly"));
    QVERIFY(!r.flag("FlatRate"));
    QCOMPARE(f.cellText(0, f.idColumn()), QString::number(r.integer("ID")));
}

void TestCodeListForms::clearedNameLeavesTheRowAsItWas()
{
    SetupTestCompany c;
    TSetupCltTypesForm f(c.context());
    const QStringList before = stored(c, "SELECT Descr FROM CltTypes ORDER BY Descr");
    f.setCellText(0, 1, "   ");
    f.setCellText(1, 1, QString(30, 'x'));
    f.SaveGrid();
    QStringList expected = before;
    expected[1] = QString(25, 'x');
    std::sort(expected.begin(), expected.end());
    QCOMPARE(stored(c, "SELECT Descr FROM CltTypes ORDER BY Descr"), expected);
    QCOMPARE(column(f, 1, int(expected.size())), expected);
}

void TestCodeListForms::deleteRow_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("usedByTimeLogs");
    QTest::addColumn<QString>("error");
    QTest::newRow("saved code") << true << false << "";
    QTest::newRow("never saved") << false << false << "";
    QTest::newRow("used by a time log") << true << true
                                        << "There are Time Logs for this Task Code.  Cannot delete this Task Code.";
}

void TestCodeListForms::deleteRow()
{
    QFETCH(bool, saved);
    QFETCH(bool, usedByTimeLogs);
    QFETCH(QString, error);
    SetupTestCompany c;
    c.db().exec("INSERT INTO TaskCode (ID, Descr) VALUES (40, 'AAA Spare')");
    if (usedByTimeLogs)
        c.db().exec("UPDATE TimeLog SET TaskID = 40 WHERE ID = (SELECT MIN(ID) FROM TimeLog)");
    TSetupTaskCodesForm f(c.context());
    const qint64 before = c.count("SELECT COUNT(*) FROM TaskCode");
    if (!saved) {
        f.setCellText(0, 1, "Typed Only");
        f.setCellText(0, f.idColumn(), "");
    }
    f.setCellText(1, 1, "Unsaved edit");
    f.DataGrid->setCurrentCell(0, 1);
    ScriptedMessages messages;
    messages.queue(QMessageBox::Yes);
    QString raised;
    try {
        f.DeleteCurrentRow();
    } catch (const AppError &e) {
        raised = e.message();
    }
    QCOMPARE(raised, error);
    QCOMPARE(said(messages), QString("Confirm: Delete \"%1\"?").arg(saved ? "AAA Spare" : "Typed Only"));
    const bool gone = saved && error.isEmpty();
    QCOMPARE(c.count("SELECT COUNT(*) FROM TaskCode"), before - (gone ? 1 : 0));
    const QStringList rows = stored(c, "SELECT Descr FROM TaskCode ORDER BY Descr");
    if (error.isEmpty()) {
        QCOMPARE(column(f, 1, int(rows.size()) + 1), rows + QStringList{""});
        QVERIFY(!f.changed());
    } else {
        QCOMPARE(f.cellText(1, 1), "Unsaved edit");
    }
}

void TestCodeListForms::closeAndPrintAsk_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("previews");
    QTest::newRow("close, no edits") << "close" << false << 0 << 0 << false << 0;
    QTest::newRow("close, discard") << "close" << true << int(QMessageBox::No) << 1 << false << 0;
    QTest::newRow("close, save") << "close" << true << int(QMessageBox::Yes) << 1 << true << 0;
    QTest::newRow("close, cancel") << "close" << true << int(QMessageBox::Cancel) << 1 << false << 0;
    QTest::newRow("print, cancel") << "print" << true << int(QMessageBox::Cancel) << 1 << false << 0;
    QTest::newRow("print, no") << "print" << true << int(QMessageBox::No) << 1 << false << 1;
    QTest::newRow("print, yes") << "print" << true << int(QMessageBox::Yes) << 1 << true << 1;
}

void TestCodeListForms::closeAndPrintAsk()
{
    QFETCH(QString, link);
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(bool, saved);
    QFETCH(int, previews);
    SetupTestCompany c;
    ScopedScreen report("TExpenseCodesRptForm", [] { return new FakeListReport; });
    FakeListReport::previews = 0;
    TSetupExpenseCodesForm f(c.context());
    f.show();
    if (edit)
        f.setCellText(20, 1, "Parking");
    ScriptedMessages messages;
    if (answer)
        messages.queue(QMessageBox::StandardButton(answer));
    f.setResult(-5);
    if (link == "close")
        f.HTMLabel1->linkActivated("close");
    else
        QVERIFY(clicks::clickAnchor(f.AdvPanel1, "print"));
    QCOMPARE(messages.count(), questions);
    if (questions) {
        QCOMPARE(said(messages), "Confirm: Save Information?");
        QCOMPARE(messages.last().defaultButton, QMessageBox::Yes);
    }
    QCOMPARE(c.count("SELECT COUNT(*) FROM ExpCodes WHERE Descr = 'Parking'"), saved ? 1 : 0);
    QCOMPARE(FakeListReport::previews, previews);
    const bool closed = link == "close" && answer != int(QMessageBox::Cancel);
    QCOMPARE(f.result() != -5, closed);
}

void TestCodeListForms::leavingACell_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("mayLeave");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    QTest::newRow("rate") << 2 << "80" << true << "80.00" << "";
    QTest::newRow("empty rate") << 2 << "" << true << "" << "";
    QTest::newRow("bad rate") << 2 << "8o" << false << "8o" << "Invalid Rate entered.  Please try again.";
    QTest::newRow("flag in lower case") << 3 << "y" << true << "Y" << "";
    QTest::newRow("bad flag") << 4 << "x" << false << "X" << "Please enter \"Y\" for Yes, or \"N\" for No.";
}

void TestCodeListForms::leavingACell()
{
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(bool, mayLeave);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    TSetupTaskCodesForm f(c.context());
    ScriptedMessages messages;
    f.DataGrid->setCurrentCell(0, col);
    f.setCellText(0, col, typed);
    f.DataGrid->setCurrentCell(1, 1);
    QCOMPARE(f.cellText(0, col), shown);
    QCOMPARE(f.DataGrid->currentRow(), mayLeave ? 1 : 0);
    QCOMPARE(messages.count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(messages.last().text, message);
        QCOMPARE(messages.last().title, "");
    }
}

void TestCodeListForms::invoiceTypesSaveBothColumns()
{
    SetupTestCompany c;
    c.db().exec("DELETE FROM InvTypes");
    TSetupInvTypesForm f(c.context());
    f.setCellText(0, 1, "T1");
    f.setCellText(1, 2, "Description only");
    f.setCellText(2, 1, "TOOLONG");
    f.setCellText(2, 2, "Cut");
    f.SaveGrid();
    QCOMPARE(stored(c, "SELECT IFNULL(InvoiceType, '') || '|' || IFNULL(InvoiceDescr, '') FROM InvTypes ORDER BY ID"),
             (QStringList{"T1|", "|Description only", "TO|Cut"}));
    QCOMPARE(column(f, 1, 4), (QStringList{"", "T1", "TO", ""}));
}

QTEST_MAIN(TestCodeListForms)
#include "tst_codelistforms.moc"
