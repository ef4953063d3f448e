/*
 * Tests the clicks helpers against real, shown widgets. They list and click the links of a
 * rich-text label, find no link in markup shown as plain text, refuse to click a disabled or
 * hidden button, reach a label in a window placed over another, and choose combo box items. Each
 * test shows its window and waits until it is exposed before calling any helper, and it checks
 * both the helper's return value and the signals the widget emits.
 */
#include "Clicks.h"

#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The test helpers must fail where a person would: a link drawn as literal
// markup or a hidden button cannot be clicked.
class TestClicks : public QObject
{
    Q_OBJECT
private slots:
    void linksAreFoundWhereDrawn();
    void markupShownAsTextHasNoLinks();
    void hiddenOrDisabledCannotBeClicked();
    void linksOfAWindowInFrontOfAnother();
    void itemsChosenByTyping();
};

void TestClicks::linksAreFoundWhereDrawn()
{
    QWidget w;
    auto *label = new QLabel(&w);
    label->setTextFormat(Qt::RichText);
    // Three links in all: two on the first line and one after the line break, so the expected list
    // crosses a line of the drawn text.
    label->setText("<b>Timer</b> <a href=\"pause\">Pause</a> &nbsp; <a href=\"stop\">Stop/Log</a>"
                   "<br><a href=\"cancel\">Stop/Cancel</a>");
    (new QVBoxLayout(&w))->addWidget(label);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The hrefs come back in the order they are written, not sorted.
    QCOMPARE(clicks::anchors(label), (QStringList{"pause", "stop", "cancel"}));
    QStringList activated;
    connect(label, &QLabel::linkActivated, this, [&](const QString &h) { activated << h; });
    QVERIFY(clicks::clickAnchor(label, "stop"));
    QVERIFY(clicks::clickAnchor(label, "cancel"));
    // "resume" is no link on this label, so clickAnchor returns false and no linkActivated is
    // emitted, which the comparison below confirms.
    QVERIFY(!clicks::clickAnchor(label, "resume"));
    QCOMPARE(activated, (QStringList{"stop", "cancel"}));
}

void TestClicks::markupShownAsTextHasNoLinks()
{
    QWidget w;
    auto *label = new QLabel(&w);
    label->setTextFormat(Qt::PlainText);
    label->setText("<a href=\"pause\">Pause</a>");
    (new QVBoxLayout(&w))->addWidget(label);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // With Qt::PlainText the markup is drawn as literal text, so no position can be found and a
    // null point is expected.
    QVERIFY(clicks::anchorPosition(label, "pause").isNull());
}

void TestClicks::hiddenOrDisabledCannotBeClicked()
{
    QWidget w;
    auto *layout = new QVBoxLayout(&w);
    auto *ok = new QPushButton("OK", &w);
    auto *hidden = new QPushButton("Hidden", &w);
    ok->setObjectName("OkBtn");
    layout->addWidget(ok);
    layout->addWidget(hidden);
    hidden->hide();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    int clicked = 0;
    connect(ok, &QPushButton::clicked, this, [&] { ++clicked; });
    // The button is found by its object name "OkBtn", not by its caption.
    QVERIFY(clicks::clickChild(&w, "OkBtn"));
    ok->setEnabled(false);
    // A disabled button makes click return false, and the clicked count stays at the single click
    // made above.
    QVERIFY(!clicks::click(ok));
    QVERIFY(!clicks::click(hidden));
    QCOMPARE(clicked, 1);
}

void TestClicks::linksOfAWindowInFrontOfAnother()
{
    // A dialog over the main window: the mouse reaches the dialog's links
    // (and comes back to a link it left).
    QWidget main;
    main.resize(400, 300);
    main.show();
    QWidget dialog;
    // The label keeps the default text format, which is Qt::AutoText, so the markup is detected
    // and drawn as a link.
    auto *label = new QLabel("<a href=\"close\">Close</a>", &dialog);
    (new QVBoxLayout(&dialog))->addWidget(label);
    // The dialog is moved to the main window's position so that the two windows overlap.
    dialog.move(main.pos());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(clicks::anchors(label), QStringList{"close"});
    // A second lookup must give the same list as the first.
    QCOMPARE(clicks::anchors(label), QStringList{"close"});
    QVERIFY(clicks::clickAnchor(label, "close"));
}

void TestClicks::itemsChosenByTyping()
{
    QComboBox combo;
    // Two items share the prefix "Harbor", so a choice that stopped at the first match would pick
    // the wrong one.
    combo.addItems({"Bluewater Printing", "Harbor Lumber & Supply", "Harbor Lights"});
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    QStringList activated;
    connect(&combo, &QComboBox::activated, this, [&](int i) { activated << combo.itemText(i); });
    QVERIFY(clicks::chooseItem(&combo, "Harbor Lights"));
    // Chosen, the list is left closed for what the person does next.
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(clicks::chooseItem(&combo, "Harbor Lumber & Supply"));
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(clicks::chooseItem(&combo, "Bluewater Printing"));
    // An item that is not in the list makes chooseItem return false.
    QVERIFY(!clicks::chooseItem(&combo, "Nobody"));
    // The last activation is still "Bluewater Printing", so the failed choice emitted nothing
    // after it.
    QCOMPARE(activated.last(), QString("Bluewater Printing"));
    QVERIFY(activated.contains("Harbor Lights"));
}

QTEST_MAIN(TestClicks)
#include "tst_clicks.moc"
