#include "TestEngine.h"
#include "Clicks.h"
#include "SetupTestCompany.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/RegionalSettings.h"
#include "platform/ui/Messages.h"
#include "setup/forms/CodeListForms.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

#include <memory>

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

// One of the five editors, shown and active, so that it is worked by mouse
// and keyboard.
std::unique_ptr<TCodeListForm> openGrid(const QString &screen, SetupTestCompany &c)
{
    std::unique_ptr<TCodeListForm> f;
    if (screen == "task codes")
        f = std::make_unique<TSetupTaskCodesForm>(c.context());
    else if (screen == "expense codes")
        f = std::make_unique<TSetupExpenseCodesForm>(c.context());
    else if (screen == "client types")
        f = std::make_unique<TSetupCltTypesForm>(c.context());
    else if (screen == "bank accounts")
        f = std::make_unique<TSetupBankAcctsForm>(c.context());
    else
        f = std::make_unique<TSetupInvTypesForm>(c.context());
    f->show();
    QApplication::setActiveWindow(f.get());
    if (!QTest::qWaitForWindowActive(f.get()))
        qWarning("the editor did not become active");
    return f;
}

// Return in a cell being typed: what was typed stays, and the next cell
// opens, on from a row's last cell into the next row.
void nextCell()
{
    QTest::keyClick(clicks::focused(), Qt::Key_Return);
}

// Types rows (cells separated by tabs) as a user does: the first cell is
// reached the way the editor offers, by its "new" link or, where it has
// none, by a click on the first row without a key; then each value is typed
// and left with Return, on from one row's last cell into the next row.
bool typeRows(TCodeListForm &f, bool newLink, const QStringList &rows)
{
    if (newLink) {
        if (!clicks::clickAnchor(f.AdvPanel1, "new"))
            return false;
    } else {
        int row = 0;
        while (!f.cellText(row, f.idColumn()).isEmpty())
            ++row;
        if (!clicks::clickCell(f.DataGrid, row, 1))
            return false;
    }
    for (const QString &row : rows) {
        for (const QString &value : row.split('\t')) {
            clicks::typeKeys(value);
            nextCell();
        }
    }
    return true;
}

QStringList storedSince(SetupTestCompany &c, const QString &table, const QString &expr, qint64 lastId)
{
    QStringList out;
    for (const Record &r : c.db().query("SELECT " + expr + " FROM " + table + " WHERE ID > ? ORDER BY ID", {lastId}))
        out << r.value(0).toString();
    return out;
}

int rowNamed(const TCodeListForm &f, const QString &name)
{
    for (int r = 0; r < f.DataGrid->rowCount(); ++r)
        if (f.cellText(r, 1) == name)
            return r;
    return -1;
}

// Types over what a cell holds, as a user does: a click on it, all its text
// selected, the new text, Return.
bool typeOver(TCodeListForm &f, const QString &name, int col, const QString &text)
{
    const int row = rowNamed(f, name);
    if (row < 0 || !clicks::activate(&f) || !clicks::clickCell(f.DataGrid, row, col))
        return false;
    QTest::keyClick(clicks::focused(), Qt::Key_A, Qt::ControlModifier);
    clicks::typeKeys(text);
    nextCell();
    return true;
}

double storedRate(SetupTestCompany &c, const QString &name)
{
    return c.db().queryOne("SELECT Rate FROM TaskCode WHERE Descr = ?", {name})->real("Rate");
}

// Saves the sheet; the column a refusal of its text names (none when saved).
QString fieldRefusedBySave(TCodeListForm &f)
{
    try {
        f.SaveGrid();
    } catch (const EntryRefusedError &e) {
        return e.field();
    }
    return QString();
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
    void newRowTakesTheTypingAfterADelete_data();
    void newRowTakesTheTypingAfterADelete();
    void closeAndPrintAsk_data();
    void closeAndPrintAsk();
    void leavingACell_data();
    void leavingACell();
    void invoiceTypesSaveBothColumns();
    void newRowsTypedIntoEachGrid_data();
    void newRowsTypedIntoEachGrid();
    void failedSaveIsRetriedOnce_data();
    void failedSaveIsRetriedOnce();
    void twoUsersSaveTheirOwnRows();
    void rowDeletedByAnotherUserIsNamed();
    void refusedRateIsNeverStored_data();
    void refusedRateIsNeverStored();
    void tooLargeStoredRateStillOpens();
    void tabLeavesTheSheet();
    void insertAndDeleteGiveTheLinks_data();
    void insertAndDeleteGiveTheLinks();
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
    // A text longer than the column (put there by other means than typing,
    // which stops at the width) is refused, not cut: nothing is saved and
    // the sheet keeps it.
    f.setCellText(1, 1, QString(30, 'x'));
    QCOMPARE(fieldRefusedBySave(f), QString("Descr"));
    QCOMPARE(stored(c, "SELECT Descr FROM CltTypes ORDER BY Descr"), before);
    QCOMPARE(f.cellText(1, 1), QString(30, 'x'));
    f.setCellText(1, 1, QString(25, 'x'));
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
    ScopedRegionalSettings english{RegionalSettings()};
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
    // Unsaved edits on other rows: a name and a rate.
    f.setCellText(1, 1, "Unsaved edit");
    f.setCellText(2, 2, "55.00");
    const qint64 editedId = f.cellText(1, f.idColumn()).toLongLong();
    const qint64 rateId = f.cellText(2, f.idColumn()).toLongLong();
    const int rows = int(before) + 1;
    QStringList names = column(f, 1, rows);
    QStringList rates = column(f, 2, rows);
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
    // Only the deleted row leaves the sheet; the other edits stay, unsaved.
    if (error.isEmpty()) {
        names.removeFirst();
        rates.removeFirst();
        names << "";
        rates << "";
    }
    QCOMPARE(column(f, 1, rows), names);
    QCOMPARE(column(f, 2, rows), rates);
    QVERIFY(f.changed());
    QCOMPARE(c.count("SELECT COUNT(*) FROM TaskCode WHERE Descr = 'Unsaved edit'"), 0);
    if (!error.isEmpty())
        return;
    f.SaveGrid();
    QCOMPARE(c.db().scalar("SELECT Descr FROM TaskCode WHERE ID = ?", {editedId}).toString(), QString("Unsaved edit"));
    QCOMPARE(c.db().scalar("SELECT Rate FROM TaskCode WHERE ID = ?", {rateId}).toDouble(), 55.0);
}

void TestCodeListForms::newRowTakesTheTypingAfterADelete_data()
{
    QTest::addColumn<bool>("typedRow"); // else a stored row is deleted
    QTest::newRow("a stored row") << false;
    // The rows below move up under the current cell, which is then the
    // new row's already.
    QTest::newRow("a row just typed, left with Return") << true;
}

void TestCodeListForms::newRowTakesTheTypingAfterADelete()
{
    // The row deleted is the one whose cell is being edited (a cell opens
    // its editor as it becomes current): "New" and the keys typed after it
    // go into the new row.
    QFETCH(bool, typedRow);
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    c.db().exec("INSERT INTO TaskCode (ID, Descr) VALUES (40, 'AAA Spare')");
    auto f = openGrid("task codes", c);
    const int codes = int(c.count("SELECT COUNT(*) FROM TaskCode"));
    ScriptedMessages messages;
    messages.queue(QMessageBox::Yes);
    QString deleted = "AAA Spare";
    if (typedRow) {
        deleted = "Temp";
        QVERIFY(clicks::clickAnchor(f->AdvPanel1, "new"));
        clicks::typeKeys(deleted);
        QTest::keyClick(clicks::focused(), Qt::Key_Return);
        QTRY_COMPARE(f->cellText(codes, 1), deleted);
        QCOMPARE(f->DataGrid->currentRow(), codes);
    } else {
        QVERIFY(clicks::clickCell(f->DataGrid, 0, 1));
        QCOMPARE(f->cellText(0, 1), deleted);
    }
    QVERIFY(clicks::clickAnchor(f->AdvPanel1, "delete"));
    QCOMPARE(said(messages), QString("Confirm: Delete \"%1\"?").arg(deleted));
    const int newRow = typedRow ? codes : codes - 1;
    QVERIFY(clicks::clickAnchor(f->AdvPanel1, "new"));
    QCOMPARE(f->DataGrid->currentRow(), newRow);
    clicks::typeKeys("Zed");
    nextCell();
    clicks::typeKeys("12");
    nextCell();
    QCOMPARE(f->cellText(newRow, 1), QString("Zed"));
    QCOMPARE(f->cellText(newRow, 2), QString("12.00"));
    QVERIFY(clicks::clickAnchor(f->AdvPanel1, "save"));
    QCOMPARE(c.db().scalar("SELECT Rate FROM TaskCode WHERE Descr = 'Zed'").toDouble(), 12.0);
    QCOMPARE(c.count("SELECT COUNT(*) FROM TaskCode WHERE Descr = ?", {deleted}), 0);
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
    // The editor shows what is typed in capitals; the word is taken as its letter.
    QTest::newRow("flag as a word") << 4 << "Yes" << true << "Y" << "";
    QTest::newRow("flag as a word in capitals") << 3 << "NO" << true << "N" << "";
    QTest::newRow("flag as a word in lower case") << 5 << "no" << true << "N" << "";
    QTest::newRow("bad flag") << 4 << "x" << false << "X" << "Please enter \"Y\" for Yes, or \"N\" for No.";
    QTest::newRow("flag word not yes") << 4 << "Yep" << false << "YEP" << "Please enter \"Y\" for Yes, or \"N\" for No.";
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
    // A code longer than its two characters is refused, not cut: the whole
    // sheet waits for it.
    QCOMPARE(fieldRefusedBySave(f), QString("InvoiceType"));
    QCOMPARE(c.db().scalar("SELECT COUNT(*) FROM InvTypes").toInt(), 0);
    f.setCellText(2, 1, "TO");
    f.SaveGrid();
    QCOMPARE(stored(c, "SELECT COALESCE(InvoiceType, '') || '|' || COALESCE(InvoiceDescr, '') FROM InvTypes ORDER BY ID"),
             (QStringList{"T1|", "|Description only", "TO|Cut"}));
    QCOMPARE(column(f, 1, 4), (QStringList{"", "T1", "TO", ""}));
}

void TestCodeListForms::newRowsTypedIntoEachGrid_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("newLink");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("task codes") << "task codes" << "TaskCode" << true
                                << QStringList{"Workshop Facilitation\t95\tn\tN\tY", "Zoning Review\t120.5\t\t\t"}
                                << "Descr || '|' || CAST(round(Rate * 100) AS INTEGER) || '|' || NonHourly || FlatRate || UseAsDefaultDescr"
                                << QStringList{"Workshop Facilitation|9500|001", "Zoning Review|12050|000"};
    QTest::newRow("task codes, flags as words") << "task codes" << "TaskCode" << true
                                                << QStringList{"Site Visit\t80\tYes\tno\tYES", "Travel\t50\tNO\ty\tno"}
                                                << "Descr || '|' || NonHourly || FlatRate || UseAsDefaultDescr"
                                                << QStringList{"Site Visit|101", "Travel|010"};
    QTest::newRow("expense codes") << "expense codes" << "ExpCodes" << true << QStringList{"Parking", "Tolls"}
                                   << "Descr" << QStringList{"Parking", "Tolls"};
    QTest::newRow("client types") << "client types" << "CltTypes" << true << QStringList{"Nonprofit", "Retail"}
                                  << "Descr" << QStringList{"Nonprofit", "Retail"};
    QTest::newRow("bank accounts") << "bank accounts" << "BankAcct" << false
                                   << QStringList{"Operating Account", "Payroll Account"} << "AcctName"
                                   << QStringList{"Operating Account", "Payroll Account"};
    QTest::newRow("invoice types") << "invoice types" << "InvTypes" << false
                                   << QStringList{"T2\tTravel invoices", "T3\tRetainers"}
                                   << "InvoiceType || '|' || InvoiceDescr"
                                   << QStringList{"T2|Travel invoices", "T3|Retainers"};
}

void TestCodeListForms::newRowsTypedIntoEachGrid()
{
    QFETCH(QString, screen);
    QFETCH(QString, table);
    QFETCH(bool, newLink);
    QFETCH(QStringList, typed);
    QFETCH(QString, expr);
    QFETCH(QStringList, stored);
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    const qint64 lastId = c.count("SELECT COALESCE(MAX(ID), 0) FROM " + table);
    const auto f = openGrid(screen, c);
    QVERIFY(typeRows(*f, newLink, typed));
    // The fixed first column takes nothing typed: no stray text beside the rows.
    for (int r = 0; r < f->DataGrid->rowCount(); ++r)
        QVERIFY2(f->cellText(r, 0).isEmpty(), qPrintable(QString::number(r)));
    QVERIFY(clicks::clickAnchor(f->AdvPanel1, "save"));
    QCOMPARE(storedSince(c, table, expr, lastId), stored);
    QVERIFY(!f->changed());
}

void TestCodeListForms::failedSaveIsRetriedOnce_data()
{
    newRowsTypedIntoEachGrid_data();
}

void TestCodeListForms::failedSaveIsRetriedOnce()
{
    QFETCH(QString, screen);
    QFETCH(QString, table);
    QFETCH(bool, newLink);
    QFETCH(QStringList, typed);
    QFETCH(QString, expr);
    QFETCH(QStringList, stored);
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    const qint64 lastId = c.count("SELECT COALESCE(MAX(ID), 0) FROM " + table);
    // The first new row goes in; the second is refused.
    testengine::addFailingTrigger(c.db(), "SecondInsertFails", "BEFORE INSERT ON " + table,
                                  QString("(SELECT COUNT(*) FROM %1 WHERE ID > %2) > 0").arg(table).arg(lastId),
                                  "refused");
    const auto f = openGrid(screen, c);
    QVERIFY(typeRows(*f, newLink, typed));
    const int firstNew = int(c.count("SELECT COUNT(*) FROM " + table));
    ScriptedMessages box;
    QVERIFY(clicks::clickAnchor(f->AdvPanel1, "save"));
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.last().icon, ui::MsgIcon::Error);
    QCOMPARE(storedSince(c, table, expr, lastId), QStringList());
    // The sheet is as typed, the new rows still without keys.
    for (int i = 0; i < typed.size(); ++i) {
        QCOMPARE(f->cellText(firstNew + i, 1), typed.at(i).section('\t', 0, 0));
        QCOMPARE(f->cellText(firstNew + i, f->idColumn()), QString());
    }
    QVERIFY(f->changed());

    testengine::dropTrigger(c.db(), "SecondInsertFails", table);
    QVERIFY(clicks::clickAnchor(f->AdvPanel1, "save"));
    QCOMPARE(box.count(), 1);
    QCOMPARE(storedSince(c, table, expr, lastId), stored);
    QVERIFY(!f->changed());
}

// Two users with Task Codes open: each save writes only the rows typed into
// on that screen, so both changes stand; a row both changed is refused by
// name for the second, nothing of that save is written, and the row shows
// what the first stored while the second's other typing stays to be saved.
void TestCodeListForms::twoUsersSaveTheirOwnRows()
{
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    const auto a = openGrid("task codes", c);
    const auto b = openGrid("task codes", c);

    QVERIFY(typeOver(*b, "Design", 2, "77"));
    QCOMPARE(b->cellText(rowNamed(*b, "Design"), 2), "77.00");
    QVERIFY(clicks::clickAnchor(b->AdvPanel1, "save"));
    QVERIFY(typeOver(*a, "Travel", 2, "12"));
    QVERIFY(clicks::clickAnchor(a->AdvPanel1, "save"));
    QCOMPARE(storedRate(c, "Design"), 77.0);
    QCOMPARE(storedRate(c, "Travel"), 12.0);
    QVERIFY(!a->changed());
    QCOMPARE(a->cellText(rowNamed(*a, "Design"), 2), "77.00");

    // Both change Design now; the second also changes Programming.
    QVERIFY(typeOver(*a, "Design", 2, "50"));
    QVERIFY(clicks::clickAnchor(a->AdvPanel1, "save"));
    QVERIFY(typeOver(*b, "Programming", 2, "99"));
    QVERIFY(typeOver(*b, "Design", 2, "60"));
    ScriptedMessages box;
    QVERIFY(clicks::clickAnchor(b->AdvPanel1, "save"));
    QCOMPARE(box.count(), 1);
    QVERIFY2(box.last().text.startsWith("Task code Design was changed by another user since this list was loaded, "
                                        "so nothing was saved."),
             qPrintable(box.last().text));
    QCOMPARE(storedRate(c, "Design"), 50.0);
    QCOMPARE(storedRate(c, "Programming"), 0.0);
    QCOMPARE(b->cellText(rowNamed(*b, "Design"), 2), "50.00");
    QCOMPARE(b->cellText(rowNamed(*b, "Programming"), 2), "99.00");
    QVERIFY(b->changed());

    // Saved again, the typing that still applies goes in, and Design keeps
    // the first user's rate.
    QVERIFY(clicks::clickAnchor(b->AdvPanel1, "save"));
    QCOMPARE(box.count(), 1);
    QCOMPARE(storedRate(c, "Programming"), 99.0);
    QCOMPARE(storedRate(c, "Design"), 50.0);
    QCOMPARE(storedRate(c, "Travel"), 12.0);
}

// A row another user deleted, then changed here: named as a changed row is,
// nothing of the save written, the row gone from the sheet while the other
// typing stays to be saved.
void TestCodeListForms::rowDeletedByAnotherUserIsNamed()
{
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    c.db().exec("INSERT INTO TaskCode (Descr, Rate) VALUES ('Zdel', 10)");
    const auto f = openGrid("task codes", c);
    QVERIFY(typeOver(*f, "Programming", 2, "99"));
    QVERIFY(typeOver(*f, "Zdel", 2, "20"));
    c.db().exec("DELETE FROM TaskCode WHERE Descr = 'Zdel'");
    const QStringList before = stored(c, "SELECT Descr || '|' || COALESCE(Rate, 0) FROM TaskCode ORDER BY ID");
    ScriptedMessages box;
    QVERIFY(clicks::clickAnchor(f->AdvPanel1, "save"));
    QCOMPARE(box.count(), 1);
    QVERIFY2(box.last().text.startsWith("Task code Zdel was deleted by another user since this list was loaded, "
                                        "so nothing was saved."),
             qPrintable(box.last().text));
    QCOMPARE(stored(c, "SELECT Descr || '|' || COALESCE(Rate, 0) FROM TaskCode ORDER BY ID"), before);
    QCOMPARE(rowNamed(*f, "Zdel"), -1);
    QCOMPARE(f->cellText(rowNamed(*f, "Programming"), 2), "99.00");
    QVERIFY(f->changed());

    QVERIFY(clicks::clickAnchor(f->AdvPanel1, "save"));
    QCOMPARE(box.count(), 1);
    QCOMPARE(storedRate(c, "Programming"), 99.0);
    QCOMPARE(c.db().scalar("SELECT COUNT(*) FROM TaskCode WHERE Descr = 'Zdel'").toInt(), 0);
}

void TestCodeListForms::refusedRateIsNeverStored_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("message");
    const QString tooLarge(20, QLatin1Char('9'));
    for (const bool newRow : {false, true}) {
        const char *where = newRow ? "new task" : "Programming";
        QTest::addRow("text, %s", where) << "8o" << newRow << "Invalid Rate entered.  Please try again.";
        // Its words name the largest amount as the region writes it: made
        // in the test, under the region it sets.
        QTest::addRow("past the largest amount, %s", where) << tooLarge << newRow << QString();
    }
}

// A rate refused in words, on leaving its cell and again by Save, is never
// stored, however often Save is pressed: the table stays as it was, the
// sheet closes when its typing is given up, and opens again.
void TestCodeListForms::refusedRateIsNeverStored()
{
    QFETCH(QString, typed);
    QFETCH(bool, newRow);
    QFETCH(QString, message);
    ScopedRegionalSettings english{RegionalSettings()};
    if (message.isEmpty())
        message = MoneyRangeError().message();
    SetupTestCompany c;
    const QString table = "SELECT ID || '|' || Descr || '|' || COALESCE(Rate, 0) FROM TaskCode ORDER BY ID";
    const QStringList before = stored(c, table);
    ScriptedMessages box;
    {
        auto f = openGrid("task codes", c);
        if (newRow) {
            QVERIFY(typeRows(*f, true, {"Zoning Review\t" + typed}));
        } else {
            QVERIFY(typeOver(*f, "Programming", 2, typed));
        }
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.last().text, message);
        const int row = rowNamed(*f, newRow ? "Zoning Review" : "Programming");
        QCOMPARE(f->cellText(row, 2), typed);
        QCOMPARE(f->DataGrid->currentRow(), row);
        QCOMPARE(f->DataGrid->currentColumn(), 2);
        for (int save = 1; save <= 2; ++save) {
            QVERIFY(clicks::clickAnchor(f->AdvPanel1, "save"));
            QCOMPARE(box.count(), 1 + save);
            QCOMPARE(box.last().text, message);
            QCOMPARE(stored(c, table), before);
            QCOMPARE(f->cellText(row, 2), typed);
        }
        box.queue(QMessageBox::No); // "Save Information?"
        QVERIFY(clicks::clickAnchor(f->HTMLabel1, "close"));
        QVERIFY(!f->isVisible());
    }
    QCOMPARE(stored(c, table), before);
    box.clear();
    auto again = openGrid("task codes", c);
    QCOMPARE(box.count(), 0);
    QCOMPARE(again->cellText(rowNamed(*again, "Programming"), 2), QString::number(storedRate(c, "Programming"), 'f', 2));
}

// A rate past the largest amount stored by an older version: Task Codes
// still opens and shows it, closes unasked while nothing is typed, and the
// rate is mended there.
void TestCodeListForms::tooLargeStoredRateStillOpens()
{
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    QCOMPARE(c.db().exec("UPDATE TaskCode SET Rate = 1e20 WHERE Descr = 'Programming'"), 1);
    ScriptedMessages box;
    {
        auto f = openGrid("task codes", c);
        QCOMPARE(box.count(), 0);
        QCOMPARE(f->cellText(rowNamed(*f, "Programming"), 2), QString("100000000000000000000.00"));
        QVERIFY(clicks::clickAnchor(f->HTMLabel1, "close"));
        QVERIFY(!f->isVisible());
        QCOMPARE(box.count(), 0);
    }
    auto f = openGrid("task codes", c);
    QVERIFY(typeOver(*f, "Programming", 2, "100"));
    QVERIFY(clicks::clickAnchor(f->AdvPanel1, "save"));
    QCOMPARE(box.count(), 0);
    QCOMPARE(storedRate(c, "Programming"), 100.0);
}

// A sheet of a thousand rows is left by Tab (Shift+Tab) from the cell
// being typed, which keeps what was typed, as any field is.
void TestCodeListForms::tabLeavesTheSheet()
{
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    c.db().exec("INSERT INTO TaskCode (ID, Descr) VALUES (40, 'AAA Spare')");
    auto f = openGrid("task codes", c);
    ScriptedMessages messages;
    const int rows = f->DataGrid->rowCount();
    for (const bool back : {false, true}) {
        QVERIFY(clicks::clickCell(f->DataGrid, 0, 1));
        QVERIFY(f->DataGrid->isAncestorOf(clicks::focused()));
        QTest::keyClick(clicks::focused(), Qt::Key_A, Qt::ControlModifier);
        clicks::typeKeys(back ? "Spare Two" : "Spare One");
        clicks::tab(back);
        QWidget *now = clicks::focused();
        QVERIFY2(now && now != f->DataGrid && !f->DataGrid->isAncestorOf(now),
                 qPrintable(now ? now->objectName() : QString("nothing")));
        QVERIFY(now == f->AdvPanel1 || now == f->HTMLabel1);
        QCOMPARE(f->cellText(0, 1), QString(back ? "Spare Two" : "Spare One"));
        QCOMPARE(f->DataGrid->currentRow(), 0);
        QCOMPARE(f->DataGrid->rowCount(), rows);
    }
    QVERIFY(clicks::clickAnchor(f->AdvPanel1, "save"));
    QCOMPARE(c.db().scalar("SELECT Descr FROM TaskCode WHERE ID = 40").toString(), QString("Spare Two"));
    QCOMPARE(messages.count(), 0);

    // The cell is checked as it is left so: a rate that is no number keeps
    // the keys in the grid; one that is comes out as rates show.
    const int row = rowNamed(*f, "Spare Two");
    QVERIFY(clicks::clickCell(f->DataGrid, row, 2));
    QTest::keyClick(clicks::focused(), Qt::Key_A, Qt::ControlModifier);
    clicks::typeKeys("8o");
    clicks::tab();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QString("Invalid Rate entered.  Please try again."));
    QVERIFY(f->DataGrid->isAncestorOf(clicks::focused()));
    QTest::keyClick(clicks::focused(), Qt::Key_A, Qt::ControlModifier);
    clicks::typeKeys("80");
    clicks::tab();
    QVERIFY(!f->DataGrid->isAncestorOf(clicks::focused()) && clicks::focused() != f->DataGrid);
    QCOMPARE(f->cellText(row, 2), QString("80.00"));
    QCOMPARE(messages.count(), 1);
}

void TestCodeListForms::insertAndDeleteGiveTheLinks_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("newLink");
    QTest::addColumn<int>("descrCol");
    QTest::newRow("task codes") << "task codes" << true << 1;
    QTest::newRow("expense codes") << "expense codes" << true << 1;
    QTest::newRow("client types") << "client types" << true << 1;
    // No "new" link: Insert gives nothing.
    QTest::newRow("bank accounts") << "bank accounts" << false << 1;
    QTest::newRow("invoice types") << "invoice types" << false << 2;
}

// Insert and Delete give the sheet's New and Delete links, from the grid and
// from a cell being typed; in a cell Delete deletes what it can first.
void TestCodeListForms::insertAndDeleteGiveTheLinks()
{
    QFETCH(QString, screen);
    QFETCH(bool, newLink);
    QFETCH(int, descrCol);
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    c.db().exec("INSERT INTO InvTypes (InvoiceType, InvoiceDescr) VALUES ('00', 'Described 00')");
    auto f = openGrid(screen, c);
    ScriptedMessages messages;
    const QString name = f->cellText(0, descrCol);
    QVERIFY(!name.isEmpty());
    const QString asked = "Confirm: Delete \"" + name + "\"?";
    int stored = 0;
    while (!f->cellText(stored, f->idColumn()).isEmpty())
        ++stored;

    // A cell opened with its text selected: Delete deletes the text.
    QVERIFY(clicks::clickCell(f->DataGrid, 0, 1));
    if (clicks::focused() == f->DataGrid) // the current cell already
        QTest::keyClick(f->DataGrid, Qt::Key_F2);
    auto *cell = qobject_cast<QLineEdit *>(clicks::focused());
    QVERIFY(cell && f->DataGrid->isAncestorOf(cell));
    QVERIFY(cell->hasSelectedText());
    QTest::keyClick(cell, Qt::Key_Delete);
    QVERIFY(cell->text().isEmpty());
    QCOMPARE(messages.count(), 0);
    // Escape puts the text back and leaves the grid itself with the keys.
    QTest::keyClick(cell, Qt::Key_Escape);
    QTRY_COMPARE(clicks::focused(), f->DataGrid);
    QCOMPARE(f->cellText(0, descrCol), name);
    messages.queue(QMessageBox::No);
    QTest::keyClick(f->DataGrid, Qt::Key_Delete);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(said(messages), asked);

    // In the cell with nothing after the cursor, Delete gives the link too.
    QTest::keyClick(f->DataGrid, Qt::Key_F2);
    cell = qobject_cast<QLineEdit *>(clicks::focused());
    QVERIFY(cell && f->DataGrid->isAncestorOf(cell));
    QTest::keyClick(cell, Qt::Key_End);
    messages.queue(QMessageBox::No);
    QTest::keyClick(cell, Qt::Key_Delete);
    QCOMPARE(messages.count(), 2);
    QCOMPARE(said(messages), asked);
    QCOMPARE(f->cellText(0, descrCol), name);

    // Insert: the first empty row, where there is a "new" link.
    QTest::keyClick(clicks::focused(), Qt::Key_Insert);
    QCOMPARE(f->DataGrid->currentRow(), newLink ? stored : 0);
    QCOMPARE(messages.count(), 2);
    if (newLink) {
        clicks::typeKeys("Zz New");
        QVERIFY(clicks::clickAnchor(f->AdvPanel1, "save"));
        QCOMPARE(rowNamed(*f, "Zz New") >= 0, true);
    }
}

QTEST_MAIN(TestCodeListForms)
#include "tst_codelistforms.moc"
