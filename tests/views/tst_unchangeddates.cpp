#include "Clicks.h"
#include "ProgramScreens.h"
#include "RegionTyping.h"
#include "app/forms/ScreenRegistry.h"
#include "billing/forms/ViewClientArActyForm.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"

#include <QtTest>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QTableView>
#include <memory>

// The views that read on a date entered: a date clicked into and left, or
// typed as it was, reads nothing again (the rows, the selection and where
// the person is stay); a date changed reads.
class TestUnchangedDates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_program = std::make_unique<SampleProgram>(false); }
    void cleanupTestCase() { m_program.reset(); }
    void aDateLeftAsItWasReadsNothing_data();
    void aDateLeftAsItWasReadsNothing();

private:
    std::unique_ptr<SampleProgram> m_program;
};

namespace {

// Counts every change of the rows a grid shows.
struct ReadsSeen
{
    explicit ReadsSeen(QAbstractItemModel *model)
    {
        const auto seen = [this] { ++count; };
        QObject::connect(model, &QAbstractItemModel::modelReset, &guard, seen);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &guard, seen);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &guard, seen);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &guard, seen);
        QObject::connect(model, &QAbstractItemModel::dataChanged, &guard, seen);
    }
    QObject guard;
    int count = 0;
};

} // namespace

void TestUnchangedDates::aDateLeftAsItWasReadsNothing_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("how"); // 0: clicked into and left; 1: typed as it was; 2: changed
    for (const auto &[screen, field] : QList<QPair<QString, QString>>{
             {"TInvoiceClientsForm", "FromDateEdit"},
             {"TInvoiceClientsForm", "ThruDateEdit"},
             {"TViewClientBillingsForm", "FromDateEdit"},
             {"TViewArSummaryAgingForm", "AgingDateEdit"},
             {"TViewClientArActyForm", "ThruDateEdit"},
             {"TInvoiceWorksheetForm", "CutoffDateEdit"}}) {
        QTest::addRow("%s %s clicked and left", qPrintable(screen), qPrintable(field)) << screen << field << 0;
        QTest::addRow("%s %s typed as it was", qPrintable(screen), qPrintable(field)) << screen << field << 1;
        QTest::addRow("%s %s changed", qPrintable(screen), qPrintable(field)) << screen << field << 2;
    }
}

void TestUnchangedDates::aDateLeftAsItWasReadsNothing()
{
    QFETCH(QString, screen);
    QFETCH(QString, field);
    QFETCH(int, how);
    ui::ScriptedMessages messages;
    const auto others = programscreens::opened(*m_program->kv, m_program->debug.get());
    QObject *made = others.contains(screen) ? others.value(screen)() : ScreenRegistry::instance().create(screen);
    std::unique_ptr<QWidget> view(qobject_cast<QWidget *>(made));
    QVERIFY(view);
    view->resize(1000, 700);
    // A client's activity opens for a client, as Client A/R opens it.
    if (auto *acty = qobject_cast<TViewClientArActyForm *>(view.get())) {
        auto *clients = view->findChild<QComboBox *>(QStringLiteral("CltIDCombo"));
        QVERIFY(clients && clients->count() > 1);
        acty->ShowFor(clients->itemData(1).toInt());
    }
    view->show();
    QVERIFY(clicks::activate(view.get()));
    QTest::qWait(20);
    auto *edit = view->findChild<ui::DateEdit *>(field);
    QVERIFY2(edit, qPrintable(field));
    QTableView *grid = nullptr;
    for (QTableView *t : view->findChildren<QTableView *>())
        if (t->isVisible() && t->model() && (!grid || t->height() > grid->height()))
            grid = t;
    QVERIFY(grid);
    const QDate before = edit->date();
    ReadsSeen reads(grid->model());
    if (how == 0) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QVERIFY(edit->hasFocus());
    } else {
        const QDate typed = how == 1 ? before : before.addDays(-40);
        QVERIFY(clicks::typeInto(edit, typedDate(typed, !edit->editMask().isEmpty())));
    }
    clicks::tab();
    QTest::qWait(20);
    if (how == 2) {
        QCOMPARE(edit->date(), before.addDays(-40));
        QVERIFY2(reads.count > 0, "a changed date must read the rows again");
    } else {
        QCOMPARE(edit->date(), before);
        QCOMPARE(reads.count, 0);
    }
    QCOMPARE(messages.count(), 0);
}

QTEST_MAIN(TestUnchangedDates)
#include "tst_unchangeddates.moc"
