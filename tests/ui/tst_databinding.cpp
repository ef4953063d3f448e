/*
 * Tests the data-binding layer. SetDataSourceByTag walks a screen and binds each control whose tag
 * matches the given number, depending on the control's kind, whether it names a data field and the
 * container it sits in. Values flow from the record into the controls and back, grids take the
 * source's model, and typed text reaches the record only when a changed field is left or when
 * commitTyping runs. Small helpers build controls and their parents from names, and two
 * RecordSource subclasses override setValue to count stores or to refuse them. The tests act
 * through the clicks helpers and read the shown messages from a ScriptedMessages box.
 */
#include "platform/ui/DataBinding.h"

#include "Clicks.h"
#include "platform/core/Errors.h"
#include "platform/ui/Messages.h"

#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ui;

namespace {

// A RecordSource that also offers a model, so a grid bound to it has rows to take.
class GridSource : public RecordSource
{
public:
    using RecordSource::RecordSource;
    // model() is const, so the const_cast is what lets it hand out a writable pointer to the
    // member below.
    QAbstractItemModel *model() const override { return const_cast<QStandardItemModel *>(&rows); }
    // Two rows and two columns, all empty; the tests compare only the model's identity.
    QStandardItemModel rows{2, 2};
};

// Maps the names used in the data table to new widgets; an unknown name gives nullptr.
QWidget *makeControl(const QString &kind, QWidget *parent)
{
    if (kind == "edit") return new QLineEdit(parent);
    if (kind == "label") return new QLabel(parent);
    if (kind == "memo") return new QPlainTextEdit(parent);
    if (kind == "combo") return new QComboBox(parent);
    if (kind == "check") return new QCheckBox(parent);
    if (kind == "grid") return new QTableView(parent);
    if (kind == "plaingrid") return new QTableWidget(parent);
    return nullptr;
}

// The parent a control is placed on inside the screen.
QWidget *makePlace(const QString &place, QWidget *screen)
{
    if (place == "screen")
        return screen;
    if (place == "group box")
        return new QGroupBox(screen);
    if (place == "plain panel")
        return new QFrame(screen);
    // Every tab place builds a tab widget with two pages and uses the second one, so the control's
    // page is not the current tab (the first tab added becomes current).
    auto *tabs = new QTabWidget(screen);
    auto *page = new QWidget;
    tabs->addTab(new QWidget, "first");
    tabs->addTab(page, "second");
    if (place == "tab page")
        return page;
    if (place == "group box on a tab page")
        return new QGroupBox(page);
    if (place == "panel on a tab page")
        return new QFrame(page);
    // An unknown place still leaves the tab widget on the screen but returns nullptr.
    return nullptr;
}

} // namespace

class TestDataBinding : public QObject
{
    Q_OBJECT
private slots:
    void bindsByTag_data();
    void bindsByTag();
    void severalSourcesByNumber();
    void editsAndSourceStayInStep();
    void gridGetsTheSourceRows();
    void tabbingThroughStoresNothing();
    void commandStoresEveryTypedField_data();
    void commandStoresEveryTypedField();
};

void TestDataBinding::bindsByTag_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("controlTag");
    QTest::addColumn<bool>("namesField");
    QTest::addColumn<bool>("bound");

    // Each simple kind, placed on the screen with tag 1 and a field name, is expected to be bound.
    for (const char *kind : {"edit", "label", "memo", "combo", "check"})
        QTest::addRow("%s on the screen", kind) << kind << "screen" << 1 << true << true;
    // A QTableView binds without naming a field, while a plain QTableWidget stays unbound even
    // with the matching tag.
    QTest::newRow("data grid") << "grid" << "screen" << 1 << false << true;
    QTest::newRow("plain string grid") << "plaingrid" << "screen" << 1 << false << false;
    QTest::newRow("edit of another tag") << "edit" << "screen" << 2 << true << false;
    // Tag 0 does not match source number 1, so the control stays unbound.
    QTest::newRow("edit of tag 0") << "edit" << "screen" << 0 << true << false;
    QTest::newRow("edit naming no field") << "edit" << "screen" << 1 << false << false;
    QTest::newRow("in a group box") << "edit" << "group box" << 1 << true << true;
    QTest::newRow("on a tab page") << "check" << "tab page" << 1 << true << true;
    QTest::newRow("group box on a tab page") << "memo" << "group box on a tab page" << 1 << true << true;
    QTest::newRow("grid on a tab page") << "grid" << "tab page" << 1 << false << true;
    // Plain QFrame panels keep their controls out of binding, both on the screen and on a tab
    // page, unlike group boxes and tab pages.
    QTest::newRow("on a plain panel") << "edit" << "plain panel" << 1 << true << false;
    QTest::newRow("panel on a tab page") << "edit" << "panel on a tab page" << 1 << true << false;
}

void TestDataBinding::bindsByTag()
{
    QFETCH(QString, kind);
    QFETCH(QString, place);
    QFETCH(int, controlTag);
    QFETCH(bool, namesField);
    QFETCH(bool, bound);

    QWidget screen;
    // Every control and place is created under the screen, so all of them are deleted with it at
    // the end of the row.
    QWidget *control = makeControl(kind, makePlace(place, &screen));
    setTag(control, controlTag);
    if (namesField)
        setDataField(control, "CltName");
    GridSource source;

    SetDataSourceByTag(&screen, &source, 1);
    // The control must point at this exact source when, and only when, the row expects it to be
    // bound.
    QCOMPARE(boundSource(control) == &source, bound);
    if (kind == "grid")
        QCOMPARE(static_cast<QTableView *>(control)->model() == source.model(), bound);
}

void TestDataBinding::severalSourcesByNumber()
{
    QWidget screen;
    auto *name = new QLineEdit(&screen);
    // This edit sits inside a group box, so the search must go below the screen's direct children.
    auto *from = new QLineEdit(new QGroupBox(&screen));
    setTag(name, 1);
    setDataField(name, "CltName");
    setTag(from, 2);
    setDataField(from, "FromDate");
    RecordSource clients, params;

    SetDataSourceByTag(&screen, &clients, 1);
    SetDataSourceByTag(&screen, &params, 2);
    QCOMPARE(boundSource(name), &clients);
    QCOMPARE(boundSource(from), &params);

    // Binding again replaces the source, it does not add a second link.
    RecordSource other;
    SetDataSourceByTag(&screen, &other, 1);
    QCOMPARE(boundSource(name), &other);
    // After rebinding to "other", a value set on the old source must no longer reach the edit.
    clients.setValue("CltName", "Not shown");
    QVERIFY(name->text() != "Not shown");
}

void TestDataBinding::editsAndSourceStayInStep()
{
    QWidget screen;
    auto *edit = new QLineEdit(&screen);
    auto *check = new QCheckBox(&screen);
    auto *combo = new QComboBox(&screen);
    auto *memo = new QPlainTextEdit(&screen);
    // The items carry data 1 and 2; a DefaultCurrencyId of 2 must select "Euro" at index 1, so the
    // combo box matches on item data, not on index.
    combo->addItem("U.S. Dollars", 1);
    combo->addItem("Euro", 2);
    const QList<QPair<QWidget *, QString>> fields{
        {edit, "CltName"}, {check, "Active"}, {combo, "DefaultCurrencyId"}, {memo, "Comments"}};
    for (const auto &f : fields) {
        setTag(f.first, 1);
        setDataField(f.first, f.second);
    }
    Record r;
    r.setValue("CltName", "Harbour Printing");
    r.setValue("Active", true);
    r.setValue("DefaultCurrencyId", 2);
    r.setValue("Comments", "Net 30");
    RecordSource source(r);
    SetDataSourceByTag(&screen, &source, 1);

    QCOMPARE(edit->text(), QString("Harbour Printing"));
    QVERIFY(check->isChecked());
    QCOMPARE(combo->currentText(), QString("Euro"));
    QCOMPARE(memo->toPlainText(), QString("Net 30"));

    edit->setText("Harbour Print Co.");
    // setText emits no editingFinished, so the signal is emitted by hand before the record is
    // checked.
    emit edit->editingFinished();
    check->setChecked(false);
    combo->setCurrentIndex(0);
    QCOMPARE(source.record().text("CltName"), QString("Harbour Print Co."));
    QVERIFY(!source.record().flag("Active"));
    // Index 0 stores that item's data, 1, and not the index itself.
    QCOMPARE(source.record().integer("DefaultCurrencyId"), 1);

    Record next;
    next.setValue("CltName", "Lakeside Lumber");
    next.setValue("Active", true);
    next.setValue("DefaultCurrencyId", 2);
    // Replacing the record pushes the new values into every bound control; the memo is not checked
    // because "next" has no Comments field.
    source.setRecord(next);
    QCOMPARE(edit->text(), QString("Lakeside Lumber"));
    QVERIFY(check->isChecked());
    QCOMPARE(combo->currentIndex(), 1);
}

void TestDataBinding::gridGetsTheSourceRows()
{
    QWidget screen;
    auto *grid = new QTableView(new QGroupBox(&screen));
    setTag(grid, 1);
    GridSource source;
    SetDataSourceByTag(&screen, &source, 1);
    QCOMPARE(grid->model(), source.model());
    bindControl(grid, nullptr);
    QCOMPARE(grid->model(), nullptr);
    QCOMPARE(boundSource(grid), nullptr);
}

namespace {
// Counts what reaches the record, so a store of an unchanged value shows.
class CountingSource : public RecordSource
{
public:
    using RecordSource::RecordSource;
    // Records each field name in the order it is stored, even when the value has not changed.
    void setValue(const QString &field, const QVariant &value) override
    {
        stored << field;
        RecordSource::setValue(field, value);
    }
    QStringList stored;
};
} // namespace

void TestDataBinding::tabbingThroughStoresNothing()
{
    // A person clicks into each field and tabs on: no field was typed into,
    // so nothing reaches the record, least of all from a read-only field
    // (whose shown text may be formatted differently from the stored value).
    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    // The fields are created in this order, which is also Qt's default tab order, so the tabs
    // below pass through them in turn.
    auto *name = new QLineEdit(&screen);
    auto *rate = new QLineEdit(&screen);
    auto *original = new QLineEdit(&screen);
    auto *notes = new QPlainTextEdit(&screen);
    original->setReadOnly(true);
    // Without this, Tab would insert a tab character into the notes instead of moving on.
    notes->setTabChangesFocus(true);
    for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(rate),
                       static_cast<QWidget *>(original), static_cast<QWidget *>(notes)})
        layout->addWidget(w);
    const QList<QPair<QWidget *, QString>> fields{
        {name, "EmpName"}, {rate, "EmpRate"}, {original, "OrigRate"}, {notes, "Notes"}};
    for (const auto &f : fields) {
        setTag(f.first, 1);
        setDataField(f.first, f.second);
    }
    Record r;
    r.setValue("EmpName", "Dana Whitcomb");
    r.setValue("EmpRate", 0);
    r.setValue("OrigRate", 112.5);
    r.setValue("Notes", "none");
    CountingSource source(r);
    SetDataSourceByTag(&screen, &source, 1);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    QVERIFY(clicks::click(name));
    // Four tabs from the name field pass through every bound field without typing in any of them.
    for (int i = 0; i < 4; ++i)
        clicks::tab();
    QVERIFY(clicks::click(original));
    // The field is read-only, so typing "9" changes nothing and leaving it must store nothing.
    QTest::keyClicks(original, "9");
    clicks::tab();
    QCOMPARE(source.stored, QStringList());

    // Typing is stored once, when the field is left.
    QVERIFY(clicks::typeInto(rate, "55"));
    // After typing, nothing is stored while the focus is still in the field.
    QCOMPARE(source.stored, QStringList());
    clicks::tab();
    QCOMPARE(source.stored, QStringList{"EmpRate"});
    QCOMPARE(source.record().value("EmpRate").toString(), QString("55"));
    // Entering the field again and leaving it without typing adds no second store.
    QVERIFY(clicks::click(rate));
    clicks::tab();
    QCOMPARE(source.stored, QStringList{"EmpRate"});
    // The read-only field's stored value is still the number 112.5.
    QCOMPARE(source.record().value("OrigRate").toDouble(), 112.5);
}

namespace {
// A record whose every store runs a rule and shows the whole record again,
// as the time-log and expense screens' sources do; text holding "7" is
// refused.
class RuledSource : public RecordSource
{
public:
    using RecordSource::RecordSource;
    // Refuses any value whose text holds '7' by throwing an AppError that quotes it. Otherwise it
    // stores the value in a copy of the record, adds the field name and ";" to "Entered", and sets
    // the whole record, which redisplays every field. Storing Start and then Finish leaves Entered
    // as "Start;Finish;".
    void setValue(const QString &field, const QVariant &value) override
    {
        if (value.toString().contains('7'))
            throw AppError("\"" + value.toString() + "\" is not a time.");
        Record r = record();
        r.setValue(field, value);
        r.setValue("Entered", r.text("Entered") + field + ";");
        setRecord(r);
    }
};
} // namespace

void TestDataBinding::commandStoresEveryTypedField_data()
{
    QTest::addColumn<QStringList>("typed"); // into the fields, in tab order; none: left alone
    QTest::addColumn<QString>("stored");    // the fields stored, in order
    QTest::addColumn<QStringList>("shown"); // after the command
    QTest::addColumn<QString>("refusal");   // said by the command
    // With the mask "99-99", text() leaves out the unfilled blanks, so a field typed "12" reads
    // "12-" and an untouched field reads "-".
    QTest::newRow("two") << QStringList{"12", "34", ""} << "Start;Finish;" << QStringList{"12-", "34-", "-"} << "";
    QTest::newRow("three") << QStringList{"12", "34", "56"} << "Start;Finish;Break;"
                           << QStringList{"12-", "34-", "56-"} << "";
    QTest::newRow("the second untouched") << QStringList{"12", "", "56"} << "Start;Break;"
                                          << QStringList{"12-", "-", "56-"} << "";
    // The refused one keeps what was typed, for the user to mend; the
    // others are stored all the same.
    QTest::newRow("the first refused") << QStringList{"17", "34", "56"} << "Finish;Break;"
                                       << QStringList{"17-", "34-", "56-"} << "\"17-\" is not a time.";
}

// What a command (OK) stores of the fields typed into before it: every one
// as typed, though storing the first shows the whole record again in every
// field. These fields' masks take no half-typed text, so leaving them
// stores nothing and the command stores them all.
void TestDataBinding::commandStoresEveryTypedField()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, stored);
    QFETCH(QStringList, shown);
    QFETCH(QString, refusal);
    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    QList<QLineEdit *> edits;
    for (const char *field : {"Start", "Finish", "Break"}) {
        auto *e = new QLineEdit(&screen);
        e->setInputMask("99-99;_");
        setTag(e, 1);
        setDataField(e, field);
        layout->addWidget(e);
        edits << e;
    }
    auto *ok = new QPushButton("OK", &screen);
    layout->addWidget(ok);
    Record r;
    // Entered starts empty, so it logs only the stores made in this test.
    for (const char *field : {"Start", "Finish", "Break", "Entered"})
        r.setValue(field, "");
    RuledSource source(r);
    SetDataSourceByTag(&screen, &source, 1);
    bool committed = false;
    // The screen is the connection's context, and the lambda keeps commitTyping's result so the
    // test can check it after the click.
    QObject::connect(ok, &QPushButton::clicked, &screen, [&] { committed = commitTyping(&screen); });
    screen.show();
    // Waits for the window to become active, not just exposed, so the typing and tabbing below
    // reach it.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    // Collects the messages shown while it lives; their count and the last text are checked at the
    // end.
    ScriptedMessages box;

    for (int i = 0; i < edits.size(); ++i) {
        // An empty entry leaves its field alone; each typed field is left with Tab, as a person
        // would leave it.
        if (!typed[i].isEmpty()) {
            QVERIFY(clicks::typeInto(edits[i], typed[i]));
            clicks::tab();
        }
    }
    QCOMPARE(source.record().text("Entered"), QString()); // half-typed: nothing stored on leaving
    QVERIFY(clicks::click(ok));
    // The command reports success only when no field was refused.
    QCOMPARE(committed, refusal.isEmpty());
    QCOMPARE(source.record().text("Entered"), stored);
    QStringList now;
    for (QLineEdit *e : edits)
        now << e->text();
    QCOMPARE(now, shown);
    // Each typed field that was not refused holds what was typed plus the mask's "-" separator.
    for (int i = 0; i < edits.size(); ++i)
        if (!typed[i].isEmpty() && !typed[i].contains('7'))
            QCOMPARE(source.record().text(dataField(edits[i])), typed[i] + "-");
    QCOMPARE(box.count(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty()) {
        QCOMPARE(box.last().text, refusal);
        // After a refusal the focus is on the refused field, so the user can correct it.
        QCOMPARE(clicks::focused(), edits[0]);
    }
}

QTEST_MAIN(TestDataBinding)
#include "tst_databinding.moc"
