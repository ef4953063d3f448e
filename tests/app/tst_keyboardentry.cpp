/*
 * Drives each screen of the program with the keyboard alone and checks what happens. Each data
 * function builds one row per screen from the registry's class names plus the keys of m_opened.
 * Each test makes a fresh screen with make(), runs it modally under a ScopedModalRunner whose
 * callback acts once the dialog is active, and closes it Rejected itself. A QPointer watches
 * dialogs that delete themselves on close, so that the owning unique_ptr releases them instead of
 * deleting them again. ScriptedMessages is opened in every test so that messages shown can be read
 * back through shown() and count(). The sample program built in initTestCase is shared by all
 * tests, and tests change fields of its TKVAcctDM, such as DateMask and TrackStartStopTimes,
 * without restoring them.
 */
#include "Clicks.h"
#include "ProgramScreens.h"
#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "billing/ArTransDM.h"
#include "billing/forms/NewCltDepositForm.h"
#include "billing/forms/SelectVoidDateForm.h"
#include "billing/forms/ViewArSummaryAgingForm.h"
#include "platform/core/DateEntry.h"
#include "platform/core/RegionalSettings.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowOpening.h"
#include "time/ExpensesDM.h"
#include "time/TimeDM.h"
#include "time/forms/EditBillingTimeForm.h"
#include "time/forms/EnterStartStopTimesForm.h"
#include "time/forms/EnterTimeLogsForm.h"
#include "time/forms/ExpenseEditor.h"

#include <QtTest>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTableView>
#include <memory>

// Entry by keyboard, screen by screen: every dialog opens on its first
// field, Tab leaves every multi-line field, and every kind of date field
// takes a date typed the way the date-mask preference says.
namespace {

// A screen made by the registry or by the screen that opens it.
struct MadeScreen
{
    // Owns the screen whatever its type, so a screen that is not a widget is still destroyed when
    // the MadeScreen goes out of scope.
    std::unique_ptr<QObject> object;
    // Null when the object made is not a QWidget; the memo and grid data functions rely on this to
    // skip such screens.
    QWidget *widget() const { return qobject_cast<QWidget *>(object.get()); }
};

// The entry field drawn first: on the top row, the leftmost.
QWidget *topLeftEntryField(QWidget *window)
{
    // Keeps the best candidate so far and its position; the result depends only on position, not
    // on tab order.
    QWidget *top = nullptr;
    QPoint best;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Only fields a person could tab to are counted: visible, enabled and with Tab in the
        // focus policy, the same filter the Return test applies.
        if (!ui::isEntryField(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        // Position in the window's own coordinates, so fields inside different panels or tab pages
        // are compared on one grid.
        const QPoint at = w->mapTo(window, QPoint());
        // Tops within 4 pixels count as the same row, so fields a little off the baseline compare
        // by x. With the best at y 10, x 200: a field at y 13, x 50 replaces it; one at y 15, x 0
        // does not, being a lower row; one at y 5 is below 10 - 4 and wins outright.
        if (!top || at.y() < best.y() - 4 || (qAbs(at.y() - best.y()) <= 4 && at.x() < best.x())) {
            top = w;
            best = at;
        }
    }
    // Null when the window has no field that passes the filter.
    return top;
}

// Names a widget for failure messages by object name and class, or "none" for null. The focus
// tests compare these strings, so two widgets with the same name and class describe alike.
QString describe(const QWidget *w)
{
    return w ? QStringLiteral("%1 (%2)").arg(w->objectName(), w->metaObject()->className()) : QStringLiteral("none");
}

// Brings the tab page holding `w` to the front.
void revealTabPage(QWidget *w)
{
    // Walks every QTabWidget above w, innermost first, and selects in each the page that contains
    // w, so nested tabs all end up showing it. Outside any tab widget it does nothing.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(p))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(w))
                    tabs->setCurrentIndex(i);
}

// Month-first short date with a four-digit year, used by the date rows whose locale column is
// empty.
RegionalSettings monthFirst()
{
    RegionalSettings r;
    r.shortDateFormat = QStringLiteral("M/d/yyyy");
    return r;
}

} // namespace

// Test cases that run over every screen of one shared sample program; m_opened maps the class
// names of screens made by other screens to factories that make them.
class TestKeyboardEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void dialogsOpenOnTheirFirstField_data();
    void dialogsOpenOnTheirFirstField();
    void newEmployeeTakesTheFirstKeys();
    void startStopTimesTakeTheFirstKeys();

    void escapeAsksAsCancelDoes_data();
    void escapeAsksAsCancelDoes();

    void returnGivesOnlyTheDialogsDefault_data();
    void returnGivesOnlyTheDialogsDefault();
    void returnInThePaymentNeverPaysInFull();

    void tabLeavesEveryMemo_data();
    void tabLeavesEveryMemo();
    void tabLeavesEveryGrid_data();
    void tabLeavesEveryGrid();

    void datesTypedAreStored_data();
    void datesTypedAreStored();

private:
    // Makes a new screen by class name, from the registry when the registry has the name, else by
    // calling the factory stored in m_opened. The caller owns the result.
    MadeScreen make(const QString &className);
    // The names every data function iterates: the registry's class names followed by the keys of
    // m_opened.
    QStringList allScreens() const;

    // Owns the sample company and its modules for the whole run; m_kvacct and m_debug point into
    // it and stay valid only until cleanupTestCase.
    std::unique_ptr<SampleProgram> m_program;
    TKVAcctDM *m_kvacct = nullptr;
    TDebugDM *m_debug = nullptr;
    QMap<QString, programscreens::Factory> m_opened;
};

void TestKeyboardEntry::initTestCase()
{
    // Built once for all tests, so a field a test sets on the shared TKVAcctDM, such as DateMask
    // or TrackStartStopTimes, carries into the tests after it.
    m_program = std::make_unique<SampleProgram>(false);
    m_kvacct = m_program->kv.get();
    m_debug = m_program->debug.get();
    // Employee 1 is made current before any factory or screen reads the data module.
    m_kvacct->CurrentEmpId = 1;
    // The factories are taken with the same data module and debug module every made screen then
    // uses.
    m_opened = programscreens::opened(*m_kvacct, m_debug);
}

void TestKeyboardEntry::cleanupTestCase()
{
    // Frees the program at the end of the run, while the test application is still running, rather
    // than when the test object is destroyed.
    m_program.reset();
}

QStringList TestKeyboardEntry::allScreens() const
{
    return ScreenRegistry::instance().classNames() + m_opened.keys();
}

MadeScreen TestKeyboardEntry::make(const QString &className)
{
    MadeScreen s;
    // Registry first, so a name known to both is made by the registry.
    s.object.reset(ScreenRegistry::instance().has(className) ? ScreenRegistry::instance().create(className)
                                                             : m_opened.value(className)());
    return s;
}

// ---- the first field -------------------------------------------------------------

void TestKeyboardEntry::dialogsOpenOnTheirFirstField_data()
{
    QTest::addColumn<QString>("className");
    // Messages are scripted while screens are made, since making a screen may show one.
    ui::ScriptedMessages messages;
    // Only screens that are QDialogs get a row; every screen made here is destroyed as soon as its
    // temporary MadeScreen goes.
    for (const QString &name : allScreens())
        if (qobject_cast<QDialog *>(make(name).object.get()))
            QTest::newRow(qPrintable(name)) << name;
}

void TestKeyboardEntry::dialogsOpenOnTheirFirstField()
{
    QFETCH(QString, className);
    ui::ScriptedMessages messages;
    MadeScreen screen = make(className);
    auto *dialog = qobject_cast<QDialog *>(screen.object.get());
    QVERIFY(dialog);
    // Read while the dialog is open: one that deletes itself on close is
    // gone afterwards.
    QString focused = "none";
    QString expected;
    QString drawnFirst;
    QString typedInto;
    bool typed = false;
    // The callback stands in for the dialog's modal loop: it reads the focus once the dialog is
    // active, types into the focused field, and closes the dialog Rejected itself.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        if (QTest::qWaitForWindowActive(d)) {
            QWidget *f = clicks::focused();
            // Focus held by another window, such as the test's own, counts as no focus for this
            // dialog.
            focused = f && f->window() == d ? describe(f) : QStringLiteral("none");
            // firstEntryField gives the first field in tab order; expected stays empty for a
            // dialog without an entry field, and then only the presence of a focus is checked.
            if (QWidget *first = ui::firstEntryField(d)) {
                expected = describe(first);
                // Kept for the comparison below, so a tab order that starts away from the top-left
                // field fails the test.
                drawnFirst = describe(topLeftEntryField(d));
            }
            // What is typed first lands in that field.
            if (auto *e = qobject_cast<QLineEdit *>(f)) {
                // A single key shows that the focus is real; typedInto only has to contain it,
                // since a masked field may show characters of its own around it.
                QTest::keyClicks(e, "7");
                typedInto = e->text();
                typed = true;
            }
        }
        // done() ends the dialog whether or not it became active, and the code returned stands in
        // for the result of exec.
        d->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    // Set before execModal, so a dialog that deletes itself on close leaves this pointer null.
    QPointer<QDialog> guard(dialog);
    ui::execModal(dialog);
    // Without the release, the unique_ptr would delete the already deleted dialog when screen goes
    // out of scope.
    if (!guard)
        (void)screen.object.release(); // it deleted itself on close, as asked
    QVERIFY2(focused != "none", "the dialog opened with no control focused");
    if (!expected.isEmpty()) {
        QVERIFY2(focused == expected, qPrintable(QStringLiteral("focus on %1, first field %2").arg(focused, expected)));
        QVERIFY2(expected == drawnFirst,
                 qPrintable(QStringLiteral("first in tab order %1, drawn first %2").arg(expected, drawnFirst)));
    }
    // Only checked when the focused control was a line edit; other focused controls are not typed
    // into.
    if (typed)
        QVERIFY2(typedInto.contains('7'), qPrintable(focused + " holds " + typedInto));
}

// The employee list opens a new employee dialog through the "new" anchor of its AdvPanel1 label;
// the first keys typed, with no click before them, must land in InitialsEdit.
void TestKeyboardEntry::newEmployeeTakesTheFirstKeys()
{
    ui::ScriptedMessages messages;
    MadeScreen list = make("TSetupEmployeesForm");
    QWidget *w = list.widget();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QString initials;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        // Types into whatever has the focus rather than into InitialsEdit, so the test fails if
        // the dialog opens with the focus anywhere else.
        if (QTest::qWaitForWindowActive(d) && clicks::focused()) {
            QTest::keyClicks(clicks::focused(), "RV");
            initials = d->findChild<QLineEdit *>("InitialsEdit")->text();
        }
        d->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    QVERIFY(clicks::clickAnchor(w->findChild<QLabel *>("AdvPanel1"), "new"));
    // Exactly one modal dialog ran, so the anchor opened the editor and nothing more.
    QCOMPARE(runner.count(), 1);
    QCOMPARE(initials, QString("RV"));
}

void TestKeyboardEntry::startStopTimesTakeTheFirstKeys()
{
    // The first time box takes "0900" as typed, without a click first.
    m_kvacct->TrackStartStopTimes = false;
    // The editor is a local object; NewTimeLogForEmployee below runs it modally.
    TEditBillingTimeForm form(*m_kvacct);
    ui::ScriptedMessages messages;
    QString start;
    QString end;
    // The callback is entered twice. First for the time log editor, where clicking
    // StartStopTimesBtn runs the times dialog modally and enters the callback again before the
    // editor is closed; runner.count() of 2 checks that both ran.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        if (auto *times = qobject_cast<TEnterStartStopTimesForm *>(d)) {
            if (QTest::qWaitForWindowActive(d)) {
                QTest::keyClicks(clicks::focused(), "0900");
                // Tab must carry the focus from the start box to the end box of the first row.
                clicks::tab();
                QTest::keyClicks(clicks::focused(), "1130");
                clicks::tab();
                start = times->StartEdits[0]->text();
                end = times->EndEdits[0]->text();
            }
            // Closed through its own Cancel button, so the result returned is whatever Cancel sets
            // on the dialog.
            times->CancelBtn->click();
            return d->result();
        }
        form.StartStopTimesBtn->click();
        d->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(runner.count(), 2);
    // The texts read back hold a colon between hours and minutes, though only the four digits were
    // typed.
    QCOMPARE(start, QString("09:00"));
    QCOMPARE(end, QString("11:30"));
}

// ---- Escape --------------------------------------------------------------------------

void TestKeyboardEntry::escapeAsksAsCancelDoes_data()
{
    QTest::addColumn<QString>("className");
    ui::ScriptedMessages messages;
    // The line overrides work on a line given them by their opener only;
    // their Escape is tested with them.
    const QStringList openedForALine = {"TOverrideInvoiceTimeLogForm", "TOverrideInvoiceExpenseForm"};
    // Each name is made once more here, and the screen is destroyed at the end of each pass.
    for (const QString &name : allScreens()) {
        MadeScreen s = make(name);
        // A row only for dialogs that have a button named CancelBtn, the button that Escape is
        // compared with.
        if (qobject_cast<QDialog *>(s.object.get()) && s.widget()->findChild<QPushButton *>("CancelBtn")
            && !openedForALine.contains(name))
            QTest::newRow(qPrintable(name)) << name;
    }
}

void TestKeyboardEntry::escapeAsksAsCancelDoes()
{
    // Something typed into the first field, then Cancel clicked, or Escape
    // pressed: Escape asks exactly what Cancel asks (and closes only where
    // Cancel closes), so what was typed is never thrown away unasked.
    QFETCH(QString, className);
    // One full run on a freshly made dialog, with Escape when escape is true, else a click on
    // CancelBtn. The result lists every message shown, as title and text, then whether the dialog
    // closed.
    const auto run = [&](bool escape) {
        ui::ScriptedMessages messages;
        MadeScreen screen = make(className);
        auto *dialog = qobject_cast<QDialog *>(screen.object.get());
        bool closedByIt = false;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            if (d != dialog) { // a dialog the first one opens
                d->done(QDialog::Rejected);
                return int(QDialog::Rejected);
            }
            if (QTest::qWaitForWindowActive(d)) {
                // Types before cancelling, so a dialog that asks about unsaved changes has
                // something to ask about.
                if (auto *e = qobject_cast<QLineEdit *>(clicks::focused()))
                    QTest::keyClicks(e, "7");
                // Escape is sent to the focused widget when there is one, so a field that handles
                // Escape itself gets it first, as with a real key press.
                if (escape)
                    QTest::keyClick(clicks::focused() ? clicks::focused() : d, Qt::Key_Escape);
                else
                    d->findChild<QPushButton *>("CancelBtn")->click();
            }
            // Read before done() below hides the dialog: hidden here means Cancel or Escape closed
            // it.
            closedByIt = !d->isVisible();
            d->done(QDialog::Rejected);
            return int(QDialog::Rejected);
        });
        QPointer<QDialog> guard(dialog);
        ui::execModal(dialog);
        if (!guard)
            (void)screen.object.release();
        QStringList said;
        for (const ui::MessageShown &m : messages.shown())
            said << m.title + ": " + m.text;
        said << (closedByIt ? "closed" : "stays open");
        return said;
    };
    // Cancel first, each run on a newly made dialog; the lists compare whole and in order, so a
    // question Escape skips or adds, or a different close, fails the test.
    const QStringList byCancel = run(false);
    const QStringList byEscape = run(true);
    QCOMPARE(byEscape, byCancel);
}

// ---- Return -------------------------------------------------------------------------

void TestKeyboardEntry::returnGivesOnlyTheDialogsDefault_data()
{
    QTest::addColumn<QString>("className");
    ui::ScriptedMessages messages;
    for (const QString &name : allScreens())
        if (qobject_cast<QDialog *>(make(name).object.get()))
            QTest::newRow(qPrintable(name)) << name;
}

// Return in each field of each dialog (its grids included) presses the
// button the dialog names its default, or nothing; never another button,
// whichever buttons had the focus before. What the buttons run is tested
// with each dialog: here they only report that they were pressed.
void TestKeyboardEntry::returnGivesOnlyTheDialogsDefault()
{
    QFETCH(QString, className);
    ui::ScriptedMessages messages;
    MadeScreen screen = make(className);
    auto *dialog = qobject_cast<QDialog *>(screen.object.get());
    QVERIFY(dialog);
    // The default the dialog names as it is made, before the toolkit could
    // choose one of its own as it shows.
    QStringList named;
    // A dialog may name several default buttons; Return pressing any one of them is accepted.
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->isDefault())
            named << b->objectName();
    QStringList wrong;
    int fields = 0;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        if (d != dialog || !QTest::qWaitForWindowActive(d)) { // a dialog the first one opens
            d->done(QDialog::Rejected);
            return int(QDialog::Rejected);
        }
        // Labels each button by object name, or by its text when it has none, for the failure
        // message.
        QHash<QPushButton *, QString> buttons;
        QList<QPushButton *> pressed;
        for (QPushButton *b : d->findChildren<QPushButton *>()) {
            buttons.insert(b, b->objectName().isEmpty() ? b->text() : b->objectName());
            // Every clicked connection is cut, so pressing a button runs nothing of its own and
            // only records itself, and the dialog stays open through every field.
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::connect(b, &QAbstractButton::clicked, d, [&pressed, b] { pressed << b; });
        }
        // Each button has had the keyboard once, as a person tabbing
        // through the dialog gives it.
        for (QPushButton *b : buttons.keys())
            if (b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus))
                b->setFocus(Qt::TabFocusReason);
        // The loop below stops as soon as the dialog is gone or hidden.
        QPointer<QDialog> open(d);
        for (QWidget *w : d->findChildren<QWidget *>()) {
            if (!open || !open->isVisible())
                break;
            // Only fields of this dialog itself that the keyboard can reach; widgets inside other
            // windows parented to it are skipped.
            if (w->window() != d || !ui::isEntryField(w) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            // The field's tab page is brought to the front first, since a field on a hidden page
            // is not visible and would be skipped.
            revealTabPage(w);
            if (!w->isVisible())
                continue;
            w->setFocus(Qt::TabFocusReason);
            // A field that does not take the focus is not counted.
            if (clicks::focused() != w)
                continue;
            ++fields;
            // Cleared for each field, so every press recorded is charged to the field Return was
            // pressed in.
            pressed.clear();
            QTest::keyClick(w, Qt::Key_Return);
            for (QPushButton *b : std::as_const(pressed))
                if (!named.contains(b->objectName()))
                    wrong << QStringLiteral("Return in %1 pressed %2").arg(describe(w), buttons.value(b));
        }
        if (open)
            open->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    QPointer<QDialog> guard(dialog);
    ui::execModal(dialog);
    if (!guard)
        (void)screen.object.release();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    // Skipped rather than passed when no field took the focus, since no Return was pressed at all.
    if (fields == 0)
        QSKIP("no field takes the keyboard");
}

// The Client Payment dialog names no default: Return after the check
// amount, or on a cell of its grid, leaves the amounts as typed and
// "Payment In Full" as it was; in the grid it moves to the cell on the right.
void TestKeyboardEntry::returnInThePaymentNeverPaysInFull()
{
    // Messages are scripted so that any message the form shows is recorded and checked at the end.
    ui::ScriptedMessages messages;
    TNewCltDepositForm form(m_kvacct->KVAcctDatabase, BillingContext::fromKVAcct(*m_kvacct, m_debug));
    QStringList cash;
    QString total;
    bool inFullEnabled = false;
    int focusColumn = -1;
    bool stillOpen = false;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        // Any other dialog the payment form opens is closed at once, so it cannot hold up the
        // test.
        if (d != &form) {
            d->done(QDialog::Rejected);
            return int(QDialog::Rejected);
        }
        // The checks run in a lambda called on the spot because a failed QVERIFY returns from the
        // function it is in: it leaves the lambda, and the dialog is still closed below.
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(d));
            QVERIFY(clicks::chooseItem(form.BankIdCombo, form.BankIdCombo->itemText(0)));
            // The grid is checked for rows once the client is chosen; the test needs at least one
            // row to press Return on.
            QVERIFY(clicks::chooseItem(form.CltIdCombo, "Harbor Lumber & Supply"));
            QVERIFY(form.DataGrid->rowCount() > 0);
            QVERIFY(clicks::typeInto(form.CheckAmt2Edit, "500"));
            // Return right after typing 500 into the check amount, where a default button would
            // fire.
            QTest::keyClick(form.CheckAmt2Edit, Qt::Key_Return);
            // The Balance cell current, Return: on to the Cash cell beside it.
            QVERIFY(clicks::clickCell(form.DataGrid, 0, TNewCltDepositForm::ColBalance));
            QTest::keyClick(clicks::focused(), Qt::Key_Return);
            focusColumn = form.DataGrid->currentColumn();
            // The text of every Cash cell is gathered; joined, it must be empty, so no amount
            // landed in any row.
            for (int r = 0; r < form.DataGrid->rowCount(); ++r)
                if (QTableWidgetItem *item = form.DataGrid->item(r, TNewCltDepositForm::ColCash))
                    cash << item->text();
            // DBEdit4 shows the total; any digit from 1 to 9 in it means an amount was applied.
            total = form.DBEdit4->text();
            // The test expects Payment In Full still enabled after both Returns.
            inFullEnabled = form.PaymentInFullBtn->isEnabled();
            stillOpen = d->isVisible();
        }();
        d->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    // ShowFor runs the form modally, which enters the runner once.
    form.ShowFor(0);
    QCOMPARE(runner.count(), 1);
    QVERIFY(stillOpen);
    QVERIFY(inFullEnabled);
    QCOMPARE(cash.join(QString()), QString());
    QVERIFY2(!total.contains(QRegularExpression("[1-9]")), qPrintable(total));
    QCOMPARE(focusColumn, int(TNewCltDepositForm::ColCash));
    // No message either, such as a question raised by a Return.
    QCOMPARE(messages.count(), 0);
}

// ---- memos ------------------------------------------------------------------------

void TestKeyboardEntry::tabLeavesEveryMemo_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("memo");
    ui::ScriptedMessages messages;
    for (const QString &name : allScreens()) {
        MadeScreen s = make(name);
        QWidget *w = s.widget();
        // Screens that are not widgets have no memos.
        if (!w)
            continue;
        // Read-only memos are left out: only a memo a person types into can keep Tab.
        for (QPlainTextEdit *m : w->findChildren<QPlainTextEdit *>())
            if (!m->isReadOnly())
                QTest::newRow(qPrintable(name + " " + m->objectName())) << name << m->objectName();
    }
}

void TestKeyboardEntry::tabLeavesEveryMemo()
{
    QFETCH(QString, className);
    QFETCH(QString, memo);
    ui::ScriptedMessages messages;
    MadeScreen s = make(className);
    QWidget *w = s.widget();
    auto *m = w->findChild<QPlainTextEdit *>(memo);
    QVERIFY(m);
    revealTabPage(m);
    m->show(); // a memo a screen keeps hidden until it is wanted
    w->show();
    // Active and not only exposed, so the setFocus below takes effect.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(m->isEnabled());
    m->setFocus();
    QCOMPARE(clicks::focused(), m);
    QTest::keyClicks(m, "Notes");
    // Read after typing, so that a tab character inserted instead of moving on shows in the
    // comparison after Tab.
    const QString before = m->toPlainText();

    clicks::tab();
    QVERIFY2(clicks::focused() != m, "Tab stayed in the memo");
    // The text unchanged shows that Tab moved the focus rather than being typed into the memo.
    QCOMPARE(m->toPlainText(), before);

    // Clicked back in the middle of its viewport, as a person returns to a memo, rather than
    // focused by code.
    QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, m->viewport()->rect().center());
    QCOMPARE(clicks::focused(), m);
    QTest::keyClick(m, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY2(clicks::focused() != m, "Ctrl+Tab stayed in the memo");
    // Ctrl+Tab must move on too, and must not insert a tab character.
    QVERIFY(!m->toPlainText().contains('\t'));
}

void TestKeyboardEntry::tabLeavesEveryGrid_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("grid");
    ui::ScriptedMessages messages;
    for (const QString &name : allScreens()) {
        MadeScreen s = make(name);
        QWidget *w = s.widget();
        if (!w)
            continue;
        // Only named, not hidden, model-backed grids that take focus get a row; isHidden is used
        // because the screen is not shown here, so nothing in it counts as visible yet.
        for (QTableView *g : w->findChildren<QTableView *>())
            if (!g->objectName().isEmpty() && !g->isHidden() && g->model() && g->focusPolicy() != Qt::NoFocus)
                QTest::newRow(qPrintable(name + " " + g->objectName())) << name << g->objectName();
    }
}

// Tab and Shift+Tab leave every grid, from the grid and from a cell being
// typed (which keeps what was typed), as from any field; Ctrl+Tab too. A
// sheet of a thousand rows is no trap.
void TestKeyboardEntry::tabLeavesEveryGrid()
{
    QFETCH(QString, className);
    QFETCH(QString, grid);
    ui::ScriptedMessages messages;
    MadeScreen s = make(className);
    QWidget *w = s.widget();
    auto *g = w->findChild<QTableView *>(grid);
    QVERIFY(g);
    revealTabPage(g);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(g->isVisible());
    QAbstractItemModel *model = g->model();
    QVERIFY(model);
    // A cell to type into, else any shown one.
    QModelIndex cell;
    // Row 0 of each shown column is tried, and a column narrower than 8 pixels counts as not
    // shown. The first cell is kept unless a later one is editable and it is not, so the result is
    // the leftmost editable cell, else the leftmost shown one; with no rows, cell stays invalid.
    for (int c = 0; c < model->columnCount() && model->rowCount() > 0; ++c) {
        if (g->isColumnHidden(c) || g->columnWidth(c) < 8)
            continue;
        const QModelIndex i = model->index(0, c);
        if (!cell.isValid() || ((i.flags() & Qt::ItemIsEditable) && !(cell.flags() & Qt::ItemIsEditable)))
            cell = i;
    }
    // Focuses the grid by clicking the chosen cell, or by code when there is none, and fails
    // unless the focus is on the grid or on an editor inside it.
    const auto enter = [&] {
        if (cell.isValid())
            QVERIFY(clicks::clickCell(g, cell.row(), cell.column()));
        else
            g->setFocus(Qt::MouseFocusReason);
        QVERIFY(clicks::focused() == g || g->isAncestorOf(clicks::focused()));
    };
    // Outside means some other widget has the focus, not the grid and not an editor within it.
    const auto outside = [g] {
        QWidget *f = clicks::focused();
        return f && f != g && !g->isAncestorOf(f);
    };

    enter();
    bool typed = false;
    // Typing is tried only in an editable cell of a grid that opens editors at all.
    if (cell.isValid() && (cell.flags() & Qt::ItemIsEditable) && g->editTriggers() != QAbstractItemView::NoEditTriggers) {
        // F2 opens the editor when the click left the focus on the grid itself.
        if (clicks::focused() == g)
            QTest::keyClick(g, Qt::Key_F2);
        if (auto *editor = qobject_cast<QLineEdit *>(clicks::focused()); editor && g->isAncestorOf(editor)) {
            // Ctrl+A selects the cell's text, so the 7 replaces it.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, "7");
            typed = true;
        }
    }
    // Plain Tab first, from inside the cell editor when one was opened.
    clicks::tab();
    QVERIFY2(outside(), qPrintable("Tab stayed in the grid, on " + describe(clicks::focused())));
    // Leaving by Tab must commit the edit: the model's data for that cell holds the 7.
    if (typed)
        QVERIFY2(model->data(cell).toString().contains('7'), qPrintable(model->data(cell).toString()));
    // No message either, such as a validation error shown on commit.
    QCOMPARE(messages.count(), 0);

    // Each key starts again from inside the grid, since the one before left it.
    enter();
    clicks::tab(true);
    QVERIFY2(outside(), qPrintable("Shift+Tab stayed in the grid, on " + describe(clicks::focused())));

    enter();
    QTest::keyClick(clicks::focused(), Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY2(outside(), qPrintable("Ctrl+Tab stayed in the grid, on " + describe(clicks::focused())));
}

// ---- dates --------------------------------------------------------------------------

void TestKeyboardEntry::datesTypedAreStored_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("locale"); // empty: month first, four-digit years (M/d/yyyy)
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("typed");
    // Every screen below gets three rows in the month-first setting: the digits typed under the
    // mask, then the regional form and the shown form, both typed with the mask off.
    const QStringList screens{"time log", "employee expense", "vendor expense", "client payment", "void date",
                              "time log view", "A/R aging"};
    for (const QString &screen : screens) {
        QTest::newRow(qPrintable(screen + ", digits under the mask")) << screen << QString() << true << "11022026";
        QTest::newRow(qPrintable(screen + ", regional date")) << screen << QString() << false << "11/2/2026";
        QTest::newRow(qPrintable(screen + ", as shown")) << screen << QString() << false << "02-Nov-2026";
    }
    // Under the mask, the numbers apart as people write them in the
    // region, whatever its own separator: "-" is one of them there, no step.
    const struct
    {
        // Locale name for QLocale; each entry is typed with the mask on under that region's
        // settings.
        const char *locale;
        const char *typed;
    } separated[] = {{"en_US", "11-02-2026"}, {"en_US", "11.2.2026"}, {"de_DE", "2-11-2026"},
                     {"de_DE", "2/11/2026"},  {"fr_FR", "02-11-2026"}, {"fr_FR", "2.11.2026"}};
    // Every separated form runs on every screen, six rows each.
    for (const QString &screen : screens)
        for (const auto &r : separated)
            QTest::addRow("%s, %s, %s", qPrintable(screen), r.locale, r.typed)
                << screen << QString::fromLatin1(r.locale) << true << QString::fromLatin1(r.typed);
}

void TestKeyboardEntry::datesTypedAreStored()
{
    QFETCH(QString, screen);
    QFETCH(QString, locale);
    QFETCH(bool, masked);
    QFETCH(QString, typed);
    // The one date every row describes; every form typed must come out as this date.
    const QDate wanted(2026, 11, 2);
    // Held only for this test; an empty locale selects the month-first setting.
    ScopedRegionalSettings regional(locale.isEmpty() ? monthFirst() : RegionalSettings::fromLocale(QLocale(locale)));
    // The shared data module's preference; the date fields made after it must show a mask exactly
    // when it is on.
    m_kvacct->DateMask = masked;
    ui::ScriptedMessages messages;

    // Types into the date field and leaves it with Tab, as a person would.
    // Clicked again (a grid after it takes Shift+Tab for its cells), the
    // date not typed into is stepped by "+" and "-", nothing typed.
    const auto typeDate = [&](ui::DateEdit *edit) {
        QVERIFY(edit);
        // The mask check comes first, so a row typed under the wrong kind of field fails at once.
        QCOMPARE(edit->editMask().isEmpty(), !masked);
        QVERIFY(clicks::typeInto(edit, typed));
        clicks::tab();
        // After Tab the field shows the display text of the wanted date, whatever form was typed.
        QCOMPARE(edit->text(), dateentry::toText(wanted));
        QCOMPARE(edit->date(), wanted);
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QCOMPARE(clicks::focused(), static_cast<QWidget *>(edit));
        // Two minus steps and one plus leave the date one day before the wanted one.
        QTest::keyClicks(edit, "--+");
        QCOMPARE(edit->date(), wanted.addDays(-1));
        QTest::keyClicks(edit, "+");
        // One more plus gives back the wanted date, shown as the edit text for the field's own
        // mask.
        QCOMPARE(edit->text(), dateentry::editText(wanted, edit->editMask()));
        clicks::tab();
        // Tab after the steps keeps the date unchanged.
        QCOMPARE(edit->date(), wanted);
    };
    QDate stored;

    // Each branch opens its form, types the date, then reads back what the form stored, from the
    // record or value it saves to.
    if (screen == "time log") {
        TEditBillingTimeForm form(*m_kvacct);
        ui::ScopedModalRunner runner([&](QDialog *d) {
            if (QTest::qWaitForWindowActive(d))
                typeDate(form.LogDateEdit);
            // Read inside the callback, while the dialog is still open.
            stored = form.timeDM().timeLog().date("LogDate");
            d->done(QDialog::Rejected);
            return int(QDialog::Rejected);
        });
        form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    } else if (screen == "employee expense" || screen == "vendor expense") {
        const bool vendor = screen == "vendor expense";
        std::unique_ptr<TExpenseEditor> form;
        if (vendor)
            form = std::make_unique<TEditBillingVendorExpensesForm>(*m_kvacct);
        else
            form = std::make_unique<TEditBillingExpensesForm>(*m_kvacct);
        const TExpensesDM::Kind kind = vendor ? TExpensesDM::Kind::Vendor : TExpensesDM::Kind::Employee;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            if (QTest::qWaitForWindowActive(d))
                typeDate(form->ExpDateEdit);
            stored = form->expensesDM().record(kind).date("ExpDate");
            d->done(QDialog::Rejected);
            return int(QDialog::Rejected);
        });
        // Called through the meta-object because the two editors start a new record under
        // different method names; a call that finds no method runs no dialog, which the runner
        // count below catches.
        QMetaObject::invokeMethod(form.get(), vendor ? "NewExpenseForVendor" : "NewExpenseForEmployee",
                                  Q_ARG(int, 1), Q_ARG(QDate, QDate(2009, 3, 5)));
        QCOMPARE(runner.count(), 1);
    } else if (screen == "client payment") {
        // The payment entry's Deposit Date.
        TNewCltDepositForm form(m_kvacct->KVAcctDatabase, BillingContext::fromKVAcct(*m_kvacct, m_debug));
        ui::ScopedModalRunner runner([&](QDialog *d) {
            if (QTest::qWaitForWindowActive(d))
                typeDate(form.CheckDateEdit);
            stored = form.dm().CashHdrMem.date("TransDate");
            d->done(QDialog::Rejected);
            return int(QDialog::Rejected);
        });
        ui::execModal(&form);
    } else if (screen == "void date") {
        TSelectVoidDateForm form(m_kvacct->KVAcctDatabase, m_kvacct->DateMask);
        // Preset to another date, so the stored value can equal the wanted one only if the typed
        // date was taken.
        form.VoidDate = QDate(2009, 3, 5);
        ui::ScopedModalRunner runner([&](QDialog *d) {
            // Enter in the field takes the date and presses OK.
            if (QTest::qWaitForWindowActive(d) && clicks::typeInto(form.VoidDateEdit, typed))
                QTest::keyClick(form.VoidDateEdit, Qt::Key_Return);
            // Returns the result the dialog was left with, so execModal gives Accepted only if
            // Return pressed OK.
            return d->result();
        });
        QCOMPARE(ui::execModal(&form), int(QDialog::Accepted));
        stored = form.VoidDate;
    } else {
        // The two remaining screens are plain windows: they are shown and typed into directly,
        // with no runner.
        const QString className =
            screen == "time log view" ? "TEnterTimeLogsWithCurrencyForm" : "TViewArSummaryAgingForm";
        MadeScreen s = make(className);
        QWidget *w = s.widget();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        if (auto *view = qobject_cast<TEnterTimeLogsWithCurrencyForm *>(w)) {
            typeDate(view->FromDateEdit);
            stored = view->timeDM().hdrValue("FromDate").toDate();
        } else {
            auto *aging = qobject_cast<TViewArSummaryAgingForm *>(w);
            typeDate(aging->AgingDateEdit);
            stored = aging->CutoffDate();
        }
    }
    // No message for any form typed, in any region.
    QCOMPARE(messages.count(), 0);
    QCOMPARE(stored, wanted);
}

QTEST_MAIN(TestKeyboardEntry)
#include "tst_keyboardentry.moc"
