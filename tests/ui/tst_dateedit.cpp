/*
 * Drives a ui::DateEdit through Qt Test the way a person uses it. Each test first sets a regional
 * short date format, then builds a Screen with the date field placed between two line edits. It
 * types keys or clicks, and tabs away to settle the entry. It then checks where the focus went,
 * how many messages ScriptedMessages caught, the date held, the dateChanged and dateEntered
 * signals and, when the field is bound through RecordSource, the record's value. Screen starts
 * every field at 10 Dec 2026, so a refused entry shows up as that date staying in place.
 */
#include "platform/ui/DateEdit.h"

#include "Clicks.h"
#include "platform/core/Formats.h"
#include "platform/core/DateEntry.h"
#include "platform/core/RegionalSettings.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Messages.h"

#include <QtTest>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A date field typed as a person types it: the digits only under the date
// mask, the regional short date without it, the date as the field shows it
// in either case. What the field shows after it is left is what it holds.
namespace {

// Builds settings in which only the short date format is set. That is enough for the tests that
// vary just the order and the separators of the date.
RegionalSettings region(const QString &shortDateFormat)
{
    RegionalSettings r;
    r.shortDateFormat = shortDateFormat;
    return r;
}

// A field between two others, on a shown window, with the mask the date
// fields of a data module get for the regional format.
struct Screen
{
    // Tab order follows the order in which the widgets are created, so one tab from before lands
    // in the date field and one more lands in after. The date is set before the window shows, so
    // every test starts from 10-Dec-2026.
    explicit Screen(bool masked)
    {
        auto *layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName("Before");
        date = new ui::DateEdit(&window);
        date->setObjectName("DateEdit");
        after = new QLineEdit(&window);
        after->setObjectName("After");
        for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(date), static_cast<QWidget *>(after)})
            layout->addWidget(w);
        // An empty mask gives the free field. The masked field gets a DateEditMask from one fixed
        // pattern, which dataModuleMaskIsAnInputMask shows becoming the regional input mask, for
        // example 99/99/0000;_ for M/d/yyyy.
        date->setEditMask(masked ? DateEditMask(QStringLiteral("!99/99/00;1;_")) : QString());
        date->setDate(QDate(2026, 12, 10));
        window.show();
        // Keys and tabs go to the active window, so nothing is typed until the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // Parent of the layout and of all three fields, so they are deleted along with the Screen at
    // the end of each test.
    QWidget window;
    QLineEdit *before;
    ui::DateEdit *date;
    QLineEdit *after;
};

} // namespace

// Each private slot is a test. A slot ending in _data supplies rows to the slot of the same name
// without the suffix, and QTest runs that slot once per row.
class TestDateEdit : public QObject
{
    Q_OBJECT
private slots:
    void typedDateIsStored_data();
    void typedDateIsStored();
    void enteredByTabShowsTheDateToType_data();
    void enteredByTabShowsTheDateToType();
    void textThatIsNoDateIsRefused_data();
    void textThatIsNoDateIsRefused();
    void refusalGoingToAButtonIsSaidByItsCommand();
    void enterSettlesTheDateAsLeavingDoes();
    void emptiedFieldKeepsItsDate_data();
    void emptiedFieldKeepsItsDate();
    void stepKeysMoveByADay_data();
    void stepKeysMoveByADay();
    void separatorsBetweenTheNumbers_data();
    void separatorsBetweenTheNumbers();
    void completeDateCountsBeforeLeaving();
    void boundFieldStoresTheDateShown();
    void clickIntoAnEmptyDateAndType_data();
    void clickIntoAnEmptyDateAndType();
    void monthNamesOfTheRegion_data();
    void monthNamesOfTheRegion();
    void dataModuleMaskIsAnInputMask_data();
    void dataModuleMaskIsAnInputMask();
};

// Every row stores 2 Nov 2026, apart from the two-digit-year rows, which show where the century is
// cut: 49 becomes 2049, 50 becomes 1950 and 98 becomes 1998.
void TestDateEdit::typedDateIsStored_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored");

    const QDate nov2(2026, 11, 2);
    QTest::newRow("mask, month first, digits") << "M/d/yyyy" << true << "11022026" << nov2;
    QTest::newRow("mask, day first, digits") << "dd/MM/yyyy" << true << "02112026" << nov2;
    QTest::newRow("mask, dotted day first") << "dd.MM.yyyy" << true << "02112026" << nov2;
    QTest::newRow("mask, year first") << "yyyy-MM-dd" << true << "20261102" << nov2;
    // A region whose short format has a two-digit year still types four.
    QTest::newRow("mask, region of two-digit years") << "M/d/yy" << true << "11022026" << nov2;
    QTest::newRow("mask, dotted region of two-digit years") << "dd.MM.yy" << true << "02112026" << nov2;
    // Under the mask, separators typed at the mask's own separator places are taken along with the
    // digits.
    QTest::newRow("mask, separators typed too") << "M/d/yyyy" << true << "11/02/2026" << nov2;
    QTest::newRow("free, regional short date") << "M/d/yyyy" << false << "11/2/2026" << nov2;
    QTest::newRow("free, leading zeros") << "M/d/yyyy" << false << "11/02/2026" << nov2;
    QTest::newRow("free, day first") << "d/M/yyyy" << false << "2/11/2026" << nov2;
    // Free entry reads 26 as 2026 even where the format asks for four digits.
    QTest::newRow("free, two-digit year") << "M/d/yyyy" << false << "11/2/26" << nov2;
    QTest::newRow("free, four digits in a region of two") << "M/d/yy" << false << "11/2/2026" << nov2;
    QTest::newRow("free, 2049") << "dd.MM.yy" << false << "02.11.49" << QDate(2049, 11, 2);
    QTest::newRow("free, 1950") << "dd.MM.yy" << false << "02.11.50" << QDate(1950, 11, 2);
    QTest::newRow("free, last century") << "M/d/yyyy" << false << "11/2/98" << QDate(1998, 11, 2);
    QTest::newRow("free, digits only") << "M/d/yyyy" << false << "11022026" << nov2;
    // The display form is taken back as input, whatever order the region uses.
    QTest::newRow("free, as the field shows it") << "M/d/yyyy" << false << "02-Nov-2026" << nov2;
    QTest::newRow("free, shown, small letters") << "d.M.yyyy" << false << "2-nov-2026" << nov2;
}

// A single tab must settle the entry: the focus moves on, no message appears, and the date and its
// display form change.
void TestDateEdit::typedDateIsStored()
{
    QFETCH(QString, format);
    QFETCH(bool, masked);
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    ScopedRegionalSettings regional(region(format));
    Screen s(masked);
    QSignalSpy changes(s.date, &ui::DateEdit::dateChanged);
    ui::ScriptedMessages box;

    QVERIFY(clicks::typeInto(s.date, typed));
    clicks::tab();
    QCOMPARE(clicks::focused(), s.after);
    QCOMPARE(box.count(), 0);
    QCOMPARE(s.date->date(), stored);
    // With only the short format set, the display form matches the C locale's dd-MMM-yyyy, so 2
    // Nov 2026 shows as 02-Nov-2026.
    QCOMPARE(s.date->text(), QLocale::c().toString(stored, "dd-MMM-yyyy"));
    // Exactly one change is expected; a second would mean the date was stored again, either while
    // typing or on leaving.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toDate(), stored);
}

// The shown text is the held 10 Dec 2026 in the region's order, always with a four-digit year and
// two-digit day and month, even for d, M or yy. For example, d/M/yyyy gives 10/12/2026.
void TestDateEdit::enteredByTabShowsTheDateToType_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("mask, month first") << "M/d/yyyy" << true << "12/10/2026";
    QTest::newRow("mask, dotted") << "dd.MM.yy" << true << "10.12.2026";
    QTest::newRow("free, region of two-digit years") << "dd.MM.yy" << false << "10.12.2026";
    QTest::newRow("free, month first") << "M/d/yyyy" << false << "12/10/2026";
    QTest::newRow("free, no leading zeros") << "d/M/yyyy" << false << "10/12/2026";
}

void TestDateEdit::enteredByTabShowsTheDateToType()
{
    QFETCH(QString, format);
    QFETCH(bool, masked);
    QFETCH(QString, shown);
    ScopedRegionalSettings regional(region(format));
    Screen s(masked);
    // Before it has the focus, the field shows the display form rather than the form for typing.
    QCOMPARE(s.date->text(), QString("10-Dec-2026"));
    s.before->setFocus();
    clicks::tab();
    QCOMPARE(clicks::focused(), s.date);
    QCOMPARE(s.date->text(), shown);
    // Once the mask's blanks are removed, the selection covers the whole date.
    QCOMPARE(s.date->selectedText().remove('_').trimmed(), shown);
    // Typing replaces the whole date, the first digit going first.
    QTest::keyClicks(s.date, "0");
    QVERIFY(s.date->text().startsWith('0'));
}

// The message ends with one of two kinds of instruction. Masked fields get digits-only guidance
// and free fields get guidance with separators, and each example follows the region's order.
void TestDateEdit::textThatIsNoDateIsRefused_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how"); // what the message says after "'…' is not a valid date. "
    const QString monthFirstDigits = "Type the month, the day and the year as digits, two for the day and the month "
                                     "and four for the year, for example 12252026 for 25-Dec-2026.";
    const QString dayFirstDigits = "Type the day, the month and the year as digits, two for the day and the month "
                                   "and four for the year, for example 25122026 for 25-Dec-2026.";
    const QString monthFirst = "Type the month, the day and the year in this order, for example 12/25/2026 for "
                               "25-Dec-2026.";
    QTest::newRow("mask, no such month") << "M/d/yyyy" << true << "13022026" << monthFirstDigits;
    // Four digits fill the month and the day but leave the year empty.
    QTest::newRow("mask, year unfinished") << "M/d/yyyy" << true << "1102" << monthFirstDigits;
    // Six digits fill a four-digit year half: no date of the year 20.
    QTest::newRow("mask, two-digit year") << "M/d/yy" << true << "120120" << monthFirstDigits;
    // Seven digits cannot be split into two, two and four.
    QTest::newRow("mask, seven digits") << "M/d/yyyy" << true << "1052025" << monthFirstDigits;
    // A date with separators in another region's order is refused under a day-first mask, with the
    // day-first guidance.
    QTest::newRow("mask, another region's order") << "dd.MM.yy" << true << "5/13/2025" << dayFirstDigits;
    QTest::newRow("free, no such day") << "M/d/yyyy" << false << "2/30/2026" << monthFirst;
    QTest::newRow("free, letters") << "M/d/yyyy" << false << "tomorrow" << monthFirst;
    QTest::newRow("free, two numbers") << "M/d/yyyy" << false << "11/2" << monthFirst;
    QTest::newRow("free, seven digits") << "M/d/yyyy" << false << "1052025" << monthFirst;
    // A three-digit year is refused, even though free entry reads both two and four digits.
    QTest::newRow("free, three-digit year") << "M/d/yy" << false << "1/5/202" << monthFirst;
    // There is no 31 February, so the day-first guidance with points is given.
    QTest::newRow("free, day first")
        << "dd.MM.yy" << false << "31.02.2026"
        << "Type the day, the month and the year in this order, for example 25.12.2026 for 25-Dec-2026.";
}

void TestDateEdit::textThatIsNoDateIsRefused()
{
    // Refused as a typed number is: the message, then the focus back in the
    // field with the text as typed, selected, so that typing mends it; the
    // date is the one held before. Mended, it is taken.
    QFETCH(QString, format);
    QFETCH(bool, masked);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    ScopedRegionalSettings regional(region(format));
    Screen s(masked);
    QSignalSpy changes(s.date, &ui::DateEdit::dateChanged);
    QSignalSpy entered(s.date, &ui::DateEdit::dateEntered);
    ui::ScriptedMessages box;
    QVERIFY(clicks::typeInto(s.date, typed));
    // Taken before leaving, since the message quotes the text as it stood, trimmed.
    const QString onScreen = s.date->text();
    clicks::tab();
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.last().text, QStringLiteral("'%1' is not a valid date. ").arg(onScreen.trimmed()) + how);
    QCOMPARE(clicks::focused(), s.date);
    QCOMPARE(s.date->text(), onScreen);
    QCOMPARE(s.date->selectedText().remove('_'), onScreen); // the mask's blanks are selected too
    // The field itself marks that it holds refused text.
    QVERIFY(s.date->holdsRefusal());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(entered.count(), 0);
    // The date held before, 10 Dec 2026, survives the refusal.
    QCOMPARE(s.date->date(), QDate(2026, 12, 10));

    // Enter on the same text says it again and stays.
    QTest::keyClick(s.date, Qt::Key_Return);
    QCOMPARE(box.count(), 2);
    QCOMPARE(clicks::focused(), s.date);

    const QDate nov2(2026, 11, 2);
    // The mended text comes from editText for the field's mask. Masked, only its digits are typed,
    // for example 11022026; free, the edit text is typed whole.
    QTest::keyClicks(s.date, masked ? QString(dateentry::editText(nov2, s.date->editMask())).remove(QRegularExpression("\\D"))
                                    : dateentry::editText(nov2, QString()));
    clicks::tab();
    QCOMPARE(box.count(), 2);
    QCOMPARE(clicks::focused(), s.after);
    QCOMPARE(s.date->date(), QDate(2026, 11, 2));
    QCOMPARE(s.date->text(), QString("02-Nov-2026"));
    // dateEntered counts only the accepted entry, never the two refusals.
    QCOMPARE(entered.count(), 1);
}

void TestDateEdit::refusalGoingToAButtonIsSaidByItsCommand()
{
    // A click on OK with a refused date: nothing said as the focus goes to
    // the button, then the command's commitTyping says it once and stops.
    ScopedRegionalSettings regional(region("M/d/yyyy"));
    Screen s(false);
    auto *ok = new QPushButton("OK", &s.window);
    s.window.layout()->addWidget(ok);
    ok->show();
    bool committed = true;
    // committed starts as true, so the check below passes only if commitTyping returns false.
    QObject::connect(ok, &QPushButton::clicked, [&] { committed = ui::commitTyping(&s.window); });
    ui::ScriptedMessages box;
    QVERIFY(clicks::typeInto(s.date, "tomorrow"));
    QVERIFY(clicks::click(ok));
    QVERIFY(!committed);
    // One message only: the focus passing to the button says nothing, and the command says it
    // once.
    QCOMPARE(box.count(), 1);
    QVERIFY(box.last().text.startsWith("'tomorrow' is not a valid date. Type the month, the day and the year"));
    QCOMPARE(clicks::focused(), s.date);
    QCOMPARE(s.date->text(), QString("tomorrow"));
}

// Enter settles a typed date without moving the focus, and dateEntered fires on each settling,
// even when the date is the same.
void TestDateEdit::enterSettlesTheDateAsLeavingDoes()
{
    ScopedRegionalSettings regional(region("M/d/yyyy"));
    Screen s(false);
    QSignalSpy entered(s.date, &ui::DateEdit::dateEntered);
    ui::ScriptedMessages box;
    QVERIFY(clicks::typeInto(s.date, "11/2/2026"));
    QCOMPARE(entered.count(), 0);
    QTest::keyClick(s.date, Qt::Key_Return);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(clicks::focused(), s.date);
    QCOMPARE(s.date->date(), QDate(2026, 11, 2));
    clicks::tab();
    // Leaving settles again and signals a second time, although the date is unchanged and no
    // message appears.
    QCOMPARE(entered.count(), 2);
    QCOMPARE(box.count(), 0);
}

// Masked and free fields, each with and without an empty date allowed.
void TestDateEdit::emptiedFieldKeepsItsDate_data()
{
    QTest::addColumn<bool>("masked");
    QTest::addColumn<bool>("emptyAllowed");
    QTest::newRow("mask") << true << false;
    QTest::newRow("free") << false << false;
    QTest::newRow("mask, may be empty") << true << true;
    QTest::newRow("free, may be empty") << false << true;
}

// Emptied, a date that may be left open is stored empty; one that may not
// keeps its date.
void TestDateEdit::emptiedFieldKeepsItsDate()
{
    QFETCH(bool, masked);
    QFETCH(bool, emptyAllowed);
    ScopedRegionalSettings regional(region("M/d/yyyy"));
    Screen s(masked);
    // Set before binding, so the bound field already knows whether it may be left empty.
    s.date->setEmptyAllowed(emptyAllowed);
    Record r;
    r.setValue("StartDate", QDate(2026, 12, 10));
    ui::RecordSource source(r);
    ui::setDataField(s.date, "StartDate");
    ui::bindControl(s.date, &source);
    ui::ScriptedMessages box;
    // Typing nothing followed by Delete leaves the field empty before the tab.
    QVERIFY(clicks::typeInto(s.date, ""));
    QTest::keyClick(s.date, Qt::Key_Delete);
    clicks::tab();
    QCOMPARE(box.count(), 0);
    QCOMPARE(clicks::focused(), s.after);
    // When empty is allowed, an invalid QDate is stored and nothing is shown. Otherwise 10 Dec
    // 2026 stays in both the field and the record.
    const QDate kept = emptyAllowed ? QDate() : QDate(2026, 12, 10);
    QCOMPARE(s.date->date(), kept);
    QCOMPARE(source.record().date("StartDate"), kept);
    QCOMPARE(s.date->text(), emptyAllowed ? QString() : QString("10-Dec-2026"));

    // Given a date again, and emptied again: the same.
    QVERIFY(clicks::typeInto(s.date, masked ? "12012026" : "12/1/2026"));
    clicks::tab();
    QCOMPARE(source.record().date("StartDate"), QDate(2026, 12, 1));
    QVERIFY(clicks::typeInto(s.date, ""));
    // Backspace empties the field just as Delete did.
    QTest::keyClick(s.date, Qt::Key_Backspace);
    clicks::tab();
    // When empty is not allowed, the date kept is the newer 1 Dec 2026, not the starting one.
    QCOMPARE(source.record().date("StartDate"), emptyAllowed ? QDate() : QDate(2026, 12, 1));
}

// In keys, U stands for Up, D for Down, and any other character is typed. From 10 Dec, ++ gives 12
// Dec, UUD gives 11 Dec and +-- gives 9 Dec.
void TestDateEdit::stepKeysMoveByADay_data()
{
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("date");
    QTest::newRow("mask, plus") << true << "++" << QDate(2026, 12, 12);
    QTest::newRow("free, minus") << false << "-" << QDate(2026, 12, 9);
    QTest::newRow("mask, up and down") << true << "UUD" << QDate(2026, 12, 11);
    QTest::newRow("free, down") << false << "D" << QDate(2026, 12, 9);
    QTest::newRow("mask, minus") << true << "--" << QDate(2026, 12, 8);
    QTest::newRow("mask, plus and minus") << true << "+--" << QDate(2026, 12, 9);
    // A date typed whole and then stepped: the date typed is stepped.
    QTest::newRow("mask, typed whole, plus") << true << "12012026+" << QDate(2026, 12, 2);
    QTest::newRow("free, typed whole, plus") << false << "12/1/2026+" << QDate(2026, 12, 2);
}

void TestDateEdit::stepKeysMoveByADay()
{
    QFETCH(bool, masked);
    QFETCH(QString, keys);
    QFETCH(QDate, date);
    ScopedRegionalSettings regional(region("M/d/yyyy"));
    Screen s(masked);
    // Entering by tab selects the whole date, so the first key steps it instead of typing over it.
    s.before->setFocus();
    clicks::tab();
    // Up and Down are sent as keys; + and - are typed as text, as are the digits of a whole date.
    for (const QChar k : keys) {
        if (k == 'U')
            QTest::keyClick(s.date, Qt::Key_Up);
        else if (k == 'D')
            QTest::keyClick(s.date, Qt::Key_Down);
        else
            QTest::keyClicks(s.date, QString(k));
    }
    QCOMPARE(s.date->date(), date);
    // While the focus stays, the stepped date is shown in the form for typing under the field's
    // mask.
    QCOMPARE(s.date->text(), dateentry::editText(date, s.date->editMask()));
    clicks::tab();
    // Only after leaving does the display form return.
    QCOMPARE(s.date->text(), QLocale::c().toString(date, "dd-MMM-yyyy"));
}

// Each readable row is added twice, masked and free, and each means 1 Dec 2026 in its locale's
// order. An invalid stored date marks a row that must be refused.
void TestDateEdit::separatorsBetweenTheNumbers_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored"); // an invalid date: refused

    const QDate december1(2026, 12, 1);
    const struct
    {
        const char *locale;
        const char *typed;
    } readable[] = {
        {"en_US", "12-01-2026"}, {"en_US", "12-1-2026"}, {"en_US", "12.1.2026"}, {"en_US", "12/1/2026"},
        {"de_DE", "1.12.2026"},  {"de_DE", "01-12-2026"}, {"de_DE", "1-12-2026"}, {"de_DE", "1/12/2026"},
        {"fr_FR", "01-12-2026"}, {"fr_FR", "1-12-2026"},  {"fr_FR", "1.12.2026"}, {"fr_FR", "01/12/2026"},
        {"sv_SE", "2026-12-01"}, {"sv_SE", "2026-12-1"},  {"sv_SE", "2026.12.1"}, {"sv_SE", "2026/12/1"},
    };
    // Row names combine locale, entry kind and typed text, so every one of the 32 generated rows
    // has a distinct name.
    for (const auto &r : readable)
        for (const bool masked : {true, false})
            QTest::addRow("%s, %s, %s", r.locale, masked ? "mask" : "free", r.typed)
                << r.locale << masked << r.typed << december1;
    // A date of another order is no date here: refused in words, never
    // stepped.
    QTest::newRow("en_US, mask, day first") << "en_US" << true << "25-12-2026" << QDate();
    QTest::newRow("en_US, free, day first") << "en_US" << false << "25-12-2026" << QDate();
    QTest::newRow("fr_FR, mask, year first") << "fr_FR" << true << "2026-12-01" << QDate();
    // Two numbers leave out the year, so nothing can be taken.
    QTest::newRow("de_DE, mask, two numbers") << "de_DE" << true << "1-12" << QDate();
}

// Once digits are typed, a dash, a point or a slash between them separates
// the day, the month and the year, whatever the region's own separator; the
// date held is never stepped meanwhile. The date taken, "+" and "-" step it
// again.
void TestDateEdit::separatorsBetweenTheNumbers()
{
    QFETCH(QString, locale);
    QFETCH(bool, masked);
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    // The whole locale sets the region here, not only the short format.
    ScopedRegionalSettings regional(RegionalSettings::fromLocale(QLocale(locale)));
    Screen s(masked);
    QSignalSpy changes(s.date, &ui::DateEdit::dateChanged);
    ui::ScriptedMessages box;
    QVERIFY(clicks::typeInto(s.date, typed));
    const QString onScreen = s.date->text();
    clicks::tab();
    // A refused row expects one message naming the trimmed text, the focus kept, 10 Dec 2026 kept
    // and no change signal, and nothing further is checked.
    if (!stored.isValid()) {
        QCOMPARE(box.count(), 1);
        QVERIFY2(box.last().text.startsWith(QStringLiteral("'%1' is not a valid date. Type the ").arg(onScreen.trimmed())),
                 qPrintable(box.last().text));
        QCOMPARE(clicks::focused(), s.date);
        QCOMPARE(s.date->date(), QDate(2026, 12, 10));
        QCOMPARE(changes.count(), 0);
        return;
    }
    QCOMPARE(box.count(), 0);
    QCOMPARE(clicks::focused(), s.after);
    QCOMPARE(s.date->date(), stored);
    QCOMPARE(s.date->text(), dateentry::toText(stored));
    QCOMPARE(changes.count(), 1);

    // Back on the whole date, the keys step it and type nothing.
    clicks::tab(true);
    QCOMPARE(clicks::focused(), s.date);
    QTest::keyClicks(s.date, "--");
    // From 1 Dec, two minus keys give 29 Nov, and three plus keys from there give 2 Dec.
    QCOMPARE(s.date->date(), stored.addDays(-2));
    QTest::keyClicks(s.date, "+++");
    QCOMPARE(s.date->date(), stored.addDays(1));
    QCOMPARE(s.date->text(), dateentry::editText(stored.addDays(1), s.date->editMask()));
    clicks::tab();
    QCOMPARE(box.count(), 0);
    QCOMPARE(s.date->text(), dateentry::toText(stored.addDays(1)));
}

void TestDateEdit::completeDateCountsBeforeLeaving()
{
    // A link clicked while the field keeps the focus works on the date typed.
    ScopedRegionalSettings regional(region("M/d/yyyy"));
    Screen s(true);
    // Seven digits leave the year short, so the date held stays 10 Dec 2026.
    QVERIFY(clicks::typeInto(s.date, "1102202"));
    QCOMPARE(s.date->date(), QDate(2026, 12, 10));
    QTest::keyClicks(s.date, "6");
    // The eighth digit completes 11/02/2026, and the date changes at once while the focus stays
    // put.
    QCOMPARE(s.date->date(), QDate(2026, 11, 2));
    QVERIFY(s.date->hasFocus());
}

// The click point runs along the field's width, from 0 at the left edge to 1 at the right, at half
// its height.
void TestDateEdit::clickIntoAnEmptyDateAndType_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("at"); // where the click falls, as a share of the field's width
    QTest::addColumn<QString>("typed");
    QTest::newRow("month first, clicked in the middle") << "M/d/yyyy" << 0.5 << "11022026";
    QTest::newRow("month first, clicked near the right end") << "M/d/yyyy" << 0.95 << "11022026";
    QTest::newRow("year first, clicked in the middle") << "yyyy-MM-dd" << 0.5 << "20261102";
    QTest::newRow("region of two-digit years, clicked near the right end") << "M/d/yy" << 0.95 << "11022026";
}

// A person clicks into an empty date field and types the digits: they go
// in from the first place, wherever the click fell, and the date is stored.
void TestDateEdit::clickIntoAnEmptyDateAndType()
{
    QFETCH(QString, format);
    QFETCH(double, at);
    QFETCH(QString, typed);
    ScopedRegionalSettings regional(region(format));
    Screen s(true);
    Record r;
    // An empty QVariant makes the bound field start with no date and no text.
    r.setValue("StartDate", QVariant());
    ui::RecordSource source(r);
    ui::setDataField(s.date, "StartDate");
    ui::bindControl(s.date, &source);
    QCOMPARE(s.date->text(), QString());
    ui::ScriptedMessages box;

    // The click falls at the given share of the width, for example at 95 percent, past where the
    // mask's last digit place sits.
    QTest::mouseClick(s.date, Qt::LeftButton, {}, QPoint(int(s.date->width() * at), s.date->height() / 2));
    QCOMPARE(clicks::focused(), s.date);
    QTest::keyClicks(s.date, typed);
    clicks::tab();
    const QDate nov2(2026, 11, 2);
    QCOMPARE(box.count(), 0);
    QCOMPARE(s.date->text(), QString("02-Nov-2026"));
    QCOMPARE(s.date->date(), nov2);
    QCOMPARE(source.record().date("StartDate"), nov2);
}

void TestDateEdit::boundFieldStoresTheDateShown()
{
    ScopedRegionalSettings regional(region("M/d/yyyy"));
    Screen s(true);
    Record r;
    r.setValue("LogDate", QDate(2026, 12, 10));
    ui::RecordSource source(r);
    ui::setDataField(s.date, "LogDate");
    ui::bindControl(s.date, &source);

    // Tabbing through stores nothing; typing stores the date on screen.
    QSignalSpy stores(&source, &ui::DataSource::changed);
    s.before->setFocus();
    // Two tabs from before pass into the date field and out of it without typing.
    clicks::tab();
    clicks::tab();
    // Entering and leaving without typing stores nothing in the source.
    QCOMPARE(stores.count(), 0);
    QVERIFY(clicks::typeInto(s.date, "03152027"));
    clicks::tab();
    QCOMPARE(source.record().date("LogDate"), QDate(2027, 3, 15));
    QCOMPARE(s.date->text(), QString("15-Mar-2027"));

    // A date the source is given shows at once.
    source.setValue("LogDate", QDate(2027, 4, 1));
    QCOMPARE(s.date->text(), QString("01-Apr-2027"));
}

// The French row types a February date, févr, while the other rows type March.
void TestDateEdit::monthNamesOfTheRegion_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown"); // 14 December 2026
    QTest::addColumn<QString>("typed"); // a date of March, as the region writes it
    QTest::newRow("United States") << "en_US" << "14-Dec-2026" << "03-Mar-2027";
    QTest::newRow("Germany") << "de_DE" << "14-Dez-2026" << "03-Mär-2027";
    QTest::newRow("France") << "fr_FR" << "14-déc-2026" << "03-févr-2027";
}

// The field shows the region's month names, and takes them typed back,
// the English ones too, in either case.
void TestDateEdit::monthNamesOfTheRegion()
{
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    ScopedRegionalSettings regional(RegionalSettings::fromLocale(QLocale(locale)));
    Screen s(false);
    s.date->setDate(QDate(2026, 12, 14));
    QCOMPARE(s.date->text(), shown);
    ui::ScriptedMessages box;
    // The month follows the typed text: February for French, March for the others.
    const QDate typedDate(2027, locale == "fr_FR" ? 2 : 3, 3);
    // The region's own month name, the shown text in capitals, and an English month name, each
    // tried in turn.
    const QList<std::pair<QString, QDate>> entries = {{typed, typedDate},
                                                      {shown.toUpper(), QDate(2026, 12, 14)},
                                                      {"15-Dec-2026", QDate(2026, 12, 15)}};
    for (const auto &[text, date] : entries) {
        QVERIFY(clicks::typeInto(s.date, ""));
        // Key by key, letters beyond ASCII too.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, s.date, Qt::Key_unknown, QString(c), Qt::NoModifier);
        clicks::tab();
        QCOMPARE(box.count(), 0);
        QCOMPARE(s.date->date(), date);
        QCOMPARE(s.date->text(), dateentry::toText(date));
    }
}

// The fixed data-module pattern becomes an input mask in the region's order, always with a
// four-digit year and _ for blanks, even for a yy format.
void TestDateEdit::dataModuleMaskIsAnInputMask_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("inputMask");
    QTest::newRow("month first") << "M/d/yyyy" << "99/99/0000;_";
    QTest::newRow("dotted, region of two-digit years") << "dd.MM.yy" << "99.99.0000;_";
    QTest::newRow("year first, dashes") << "yyyy-MM-dd" << "0000-99-99;_";
}

void TestDateEdit::dataModuleMaskIsAnInputMask()
{
    QFETCH(QString, format);
    QFETCH(QString, inputMask);
    ScopedRegionalSettings regional(region(format));
    // In Qt's input mask syntax, 9 allows a digit that may be left blank and 0 requires a digit,
    // so the year's places must be filled while the day and the month may stay blank.
    QCOMPARE(dateentry::inputMask(DateEditMask("!99/99/00;1;_")), inputMask);
    // An empty mask stays empty, which is the free field's case.
    QCOMPARE(dateentry::inputMask(QString()), QString());
}

// Creates the application and runs every test slot. The moc include supplies the meta-object code
// for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
