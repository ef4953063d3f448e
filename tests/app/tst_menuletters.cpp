/*
 * Docks each view of a sample program's main window and checks the window's Alt letters against
 * it, in three data-driven tests. A single main window is made in initTestCase and kept for every
 * row. Before each row, init closes every other open form, so dock() can take the one form left
 * besides the main window as the docked view. The first test presses Alt+F or Alt+A three times
 * from a view's grid and checks that the menu opens each time and that the date, the grid's rows
 * and the message count are unchanged. The second checks that the unlettered "From:" label's field
 * is still reached by Tab and by a click. The third gathers the letters that answer, per docked
 * view, and rejects any letter held by two controls.
 */
#include "Clicks.h"
#include "ProgramScreens.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Mnemonics.h"
#include "shell/MenuForm.h"
#include "shell/OutlookBar.h"

#include <QtTest>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <memory>

// The main window's menu letters against the views docked in it: Alt and a
// menu's letter opens that menu every time, whichever view is docked, and
// no two controls of the window answer one Alt+letter.
class TestMenuLetters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void menuLetterOpensItsMenuEveryTime_data();
    void menuLetterOpensItsMenuEveryTime();
    void labelThatGaveUpItsLetterKeepsItsField_data();
    void labelThatGaveUpItsLetterKeepsItsField();
    void noTwoControlsAnswerOneLetter_data();
    void noTwoControlsAnswerOneLetter();

private:
    QWidget *dock(const QString &panel, const QString &item);

    // Owns the sample program. m_menu points into it and stays valid until cleanupTestCase resets
    // this pointer.
    std::unique_ptr<SampleProgram> m_program;
    TMenuForm *m_menu = nullptr;
};

namespace {

// The views the outlook bar docks, by panel and item.
const QList<QPair<QString, QString>> kViews{
    {"View", "Home"},           {"View", "Unbilled Recap"},         {"View", "Employee Time"},
    {"View", "Client Time"},    {"View", "Client A/R"},             {"Setup", "Clients"},
    {"Setup", "Projects"},      {"Setup", "Employees"},             {"Setup", "Vendors"},
    {"Setup", "Contacts"},      {"Activities", "Timer"},            {"Activities", "Time Logs"},
    {"Activities", "Employee Expenses"}, {"Activities", "Vendor Expenses"}, {"Activities", "Invoices"}};

// The views with a "From:" date, and the timer with its "Add".
const QStringList kLetteredViews{"Time Logs", "Employee Expenses", "Vendor Expenses", "Invoices", "Timer"};

// Matches the title exactly, ampersand included, so "&File" finds the File menu and "File" does
// not. Returns nullptr when no top-level action matches.
QMenu *menuTitled(QMenuBar *bar, const QString &title)
{
    for (QAction *a : bar->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// Builds the text used both in failure reports and as the owner's name in
// noTwoControlsAnswerOneLetter. A mnemonic whose text is "&File" yields a string that begins with
// "\"&File\"", which is the 7 characters that test compares.
QString describe(const ui::Mnemonic &m)
{
    return QStringLiteral("\"%1\" (%2 %3)").arg(m.text, m.control->metaObject()->className(), m.control->objectName());
}

} // namespace

void TestMenuLetters::initTestCase()
{
    m_program = std::make_unique<SampleProgram>(true);
    m_menu = m_program->menu.get();
    m_menu->resize(1100, 760);
    m_menu->show();
    // Keys are sent to the focused widget, so the main window has to be active before any row
    // runs.
    QVERIFY(clicks::activate(m_menu));
}

void TestMenuLetters::init()
{
    // Closing can take effect later, so the QTRY_COMPARE below waits until the main window is the
    // only open form.
    for (QWidget *w : ui::openForms())
        if (w != m_menu)
            w->close();
    QTRY_COMPARE(ui::openForms(), QList<QWidget *>{m_menu});
    QVERIFY(clicks::activate(m_menu));
}

void TestMenuLetters::cleanupTestCase()
{
    // Reuses init to close any leftover views before the program, and with it m_menu, is
    // destroyed.
    init();
    m_program.reset();
}

// Returns nullptr if the outlook bar click fails, if zero or several forms besides the main window
// are open, or if the one open form is hidden. It depends on init having closed every other form
// first.
QWidget *TestMenuLetters::dock(const QString &panel, const QString &item)
{
    if (!m_menu->OutlookBar->clickItem(panel, item))
        return nullptr;
    QList<QWidget *> open = ui::openForms();
    open.removeOne(m_menu);
    return open.size() == 1 && open.first()->isVisible() ? open.first() : nullptr;
}

void TestMenuLetters::menuLetterOpensItsMenuEveryTime_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    // Five views with two keys each give ten rows.
    for (const QString &item : kLetteredViews) {
        QTest::addRow("%s, Alt+F", qPrintable(item)) << item << int(Qt::Key_F) << "&File";
        QTest::addRow("%s, Alt+A", qPrintable(item)) << item << int(Qt::Key_A) << "&Activities";
    }
}

void TestMenuLetters::menuLetterOpensItsMenuEveryTime()
{
    QFETCH(QString, item);
    QFETCH(int, key);
    QFETCH(QString, menu);
    // Made before docking, so anything it counts during the whole row falls under the zero check
    // at the end.
    ui::ScriptedMessages messages;
    QWidget *view = dock("Activities", item);
    QVERIFY(view);
    auto *from = view->findChild<ui::DateEdit *>("FromDateEdit");
    // Only the Timer may lack a FromDateEdit. For it, fromDate stays a null QDate and the date
    // check at the end is skipped.
    QVERIFY(from || item == "Timer");
    const QDate fromDate = from ? from->date() : QDate();
    auto *grid = view->findChild<QAbstractItemView *>();
    QVERIFY(grid);
    // Taken before the presses, so the end can show that the presses neither reloaded nor changed
    // the grid.
    const int rows = grid->model()->rowCount();
    // The keyboard in the view, on its grid, as a person working in it has it.
    grid->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(clicks::focused(), grid);
    QMenu *expected = menuTitled(m_menu->menuBar(), menu);
    QVERIFY(expected);
    // Three presses in a row show that the letter keeps working after its menu has been opened and
    // closed.
    for (int press = 1; press <= 3; ++press) {
        QTest::keyClick(clicks::focused(), Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY2(QApplication::activePopupWidget() == expected, qPrintable(QString("press %1").arg(press)));
        // Escape closes the menu, and again leaves the menu bar.
        QTest::keyClick(expected, Qt::Key_Escape);
        QTRY_VERIFY(!expected->isVisible());
        // After the first Escape, focus may remain on the menu bar. A second Escape returns it,
        // and the next press requires focus back on the grid.
        if (clicks::focused() == m_menu->menuBar())
            QTest::keyClick(m_menu->menuBar(), Qt::Key_Escape);
        QTRY_COMPARE(clicks::focused(), grid);
    }
    if (from)
        QCOMPARE(from->date(), fromDate);
    QCOMPARE(grid->model()->rowCount(), rows);
    QCOMPARE(messages.count(), 0);
}

void TestMenuLetters::labelThatGaveUpItsLetterKeepsItsField_data()
{
    QTest::addColumn<QString>("item");
    // The Timer is left out because it has no From date field.
    for (const char *item : {"Time Logs", "Employee Expenses", "Vendor Expenses", "Invoices"})
        QTest::newRow(item) << QString(item);
}

void TestMenuLetters::labelThatGaveUpItsLetterKeepsItsField()
{
    QFETCH(QString, item);
    ui::ScriptedMessages messages;
    QWidget *view = dock("Activities", item);
    QVERIFY(view);
    auto *from = view->findChild<QLineEdit *>("FromDateEdit");
    QVERIFY(from);
    QLabel *label = nullptr;
    // Picks the label whose buddy is the From field; if several match, the last one found wins.
    for (QLabel *l : view->findChildren<QLabel *>())
        if (l->buddy() == from)
            label = l;
    QVERIFY(label);
    // Written plainly: no letter underlined.
    QCOMPARE(label->text(), QString("From:"));
    // Reached by Tab from the control before it, and by a click.
    QWidget *before = from->previousInFocusChain();
    // Walks backward through the focus chain to the nearest visible, enabled widget that takes Tab
    // focus. If none exists, the walk comes back round to the field itself and the check below
    // fails.
    while (before != from && !(before->isVisible() && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    QVERIFY(before != from);
    before->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(clicks::focused(), before);
    clicks::tab();
    QTRY_COMPARE(clicks::focused(), from);
    // Clicking the grid first moves focus away from the field, so the click that follows must
    // bring focus back to it.
    QVERIFY(clicks::click(view->findChild<QAbstractItemView *>()));
    QVERIFY(clicks::click(from));
    QTRY_COMPARE(clicks::focused(), from);
    QCOMPARE(messages.count(), 0);
}

void TestMenuLetters::noTwoControlsAnswerOneLetter_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("item");
    // A row with an empty panel skips docking and checks the main window by itself.
    QTest::newRow("nothing docked") << QString() << QString();
    for (const auto &[panel, item] : kViews)
        QTest::newRow(qPrintable(item)) << panel << item;
}

void TestMenuLetters::noTwoControlsAnswerOneLetter()
{
    QFETCH(QString, panel);
    QFETCH(QString, item);
    ui::ScriptedMessages messages;
    if (!panel.isEmpty())
        QVERIFY(dock(panel, item));
    QHash<QKeySequence, QString> owners;
    QStringList shared;
    int menus = 0;
    // Only mnemonics that answer are counted. The first control to claim a key keeps it, and each
    // later claimant is reported alongside that first owner.
    for (const ui::Mnemonic &m : ui::mnemonics(m_menu)) {
        if (!ui::answers(m))
            continue;
        menus += m.menu ? 1 : 0;
        if (owners.contains(m.key))
            shared << m.key.toString() + ": " + owners.value(m.key) + " and " + describe(m);
        else
            owners.insert(m.key, describe(m));
    }
    QVERIFY2(shared.isEmpty(), qPrintable(shared.join('\n')));
    // The menu bar's titles are among them, each with its letter.
    QCOMPARE(menus, 6);
    // "\"&File\"" is 7 characters and "\"&Activities\"" is 13, so each left() cut keeps only the
    // quoted text of the key's owner.
    QCOMPARE(owners.value(QKeySequence(Qt::ALT | Qt::Key_F)).left(7), QString("\"&File\""));
    QCOMPARE(owners.value(QKeySequence(Qt::ALT | Qt::Key_A)).left(13), QString("\"&Activities\""));
}

QTEST_MAIN(TestMenuLetters)
#include "tst_menuletters.moc"
