#include "Clicks.h"
#include "platform/ui/LinkHeader.h"

#include <QtTest>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

// The links of a header are worked from the keyboard as from the mouse.
class TestLinkHeader : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tabWalksTheLinksAndLeaves();
    void shiftTabWalksBack();
    void keysGiveTheFocusedLink_data();
    void keysGiveTheFocusedLink();
    void focusedLinkIsDrawn();
    void clickLeavesTheFocusWhereItWas();
    void clickWhileTheKeyboardIsOnALink();
    void windowOpensOnItsFirstFieldNotALink();
    void linksChangedWhileFocused();
    void returnOnARowOpensIt();
    void greyLinksTakeNoFocus();

private:
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_before = nullptr;
    ui::LinkLabel *m_links = nullptr;
    ui::LinkLabel *m_close = nullptr;
    QLineEdit *m_after = nullptr;
};

void TestLinkHeader::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_before = new QLineEdit(m_window.get());
    m_before->setObjectName("before");
    m_links = new ui::LinkLabel("<b>Clients</b>&nbsp;&nbsp;<a href=\"new\">New Client</a>&nbsp;&nbsp;"
                                "<a href=\"edit\"><b>Edit</b> Client</a><br><a href=\"help\">Help</a>",
                                m_window.get());
    m_close = new ui::LinkLabel("<a href=\"close\">Close</a>", m_window.get());
    m_after = new QLineEdit(m_window.get());
    m_after->setObjectName("after");
    for (QWidget *w : {(QWidget *)m_before, (QWidget *)m_links, (QWidget *)m_close, (QWidget *)m_after})
        layout->addWidget(w);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(clicks::activate(m_window.get()));
    m_before->setFocus(Qt::OtherFocusReason);
}

void TestLinkHeader::cleanup()
{
    m_window.reset();
}

void TestLinkHeader::tabWalksTheLinksAndLeaves()
{
    QCOMPARE(m_links->links(), (QStringList{"new", "edit", "help"}));
    const QList<std::pair<QWidget *, QString>> stops = {
        {m_links, "new"}, {m_links, "edit"}, {m_links, "help"}, {m_close, "close"}, {m_after, ""}};
    QSignalSpy focused(m_links, &ui::LinkLabel::linkFocused);
    for (const auto &[widget, link] : stops) {
        clicks::tab();
        QCOMPARE(clicks::focused(), widget);
        if (auto *label = qobject_cast<ui::LinkLabel *>(widget)) {
            QCOMPARE(label->focusedLink(), link);
            // The link on the keyboard is the one drawn highlighted.
            QVERIFY(label->hasSelectedText());
        }
    }
    // Each link reached says so, as the mouse resting on it does.
    QCOMPARE(focused.count(), 3);
    QCOMPARE(focused.at(2).at(0).toString(), QString("help"));
    // A label left forgets its link: entered again it starts at its first.
    QVERIFY(!m_links->hasSelectedText());
    m_before->setFocus(Qt::OtherFocusReason);
    clicks::tab();
    QCOMPARE(m_links->focusedLink(), QString("new"));
    QCOMPARE(m_links->selectedText(), QString("New Client"));
}

void TestLinkHeader::shiftTabWalksBack()
{
    m_after->setFocus(Qt::OtherFocusReason);
    const QList<std::pair<QWidget *, QString>> stops = {
        {m_close, "close"}, {m_links, "help"}, {m_links, "edit"}, {m_links, "new"}, {m_before, ""}};
    for (const auto &[widget, link] : stops) {
        clicks::tab(true);
        QCOMPARE(clicks::focused(), widget);
        if (auto *label = qobject_cast<ui::LinkLabel *>(widget))
            QCOMPARE(label->focusedLink(), link);
    }
}

void TestLinkHeader::keysGiveTheFocusedLink_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("link");
    QTest::newRow("Return on the first") << int(Qt::Key_Return) << 1 << "new";
    QTest::newRow("Space on the second") << int(Qt::Key_Space) << 2 << "edit";
    QTest::newRow("Enter on the last") << int(Qt::Key_Enter) << 3 << "help";
}

void TestLinkHeader::keysGiveTheFocusedLink()
{
    QFETCH(int, key);
    QFETCH(int, tabs);
    QFETCH(QString, link);
    QSignalSpy spy(m_links, &QLabel::linkActivated);
    for (int i = 0; i < tabs; ++i)
        clicks::tab();
    QTest::keyClick(clicks::focused(), Qt::Key(key));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), link);
    // The focus stays on the link, for the command to be given again.
    QCOMPARE(m_links->focusedLink(), link);
    // Keys with Ctrl or Alt are the window's, not the link's.
    QTest::keyClick(clicks::focused(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(spy.count(), 1);
}

void TestLinkHeader::focusedLinkIsDrawn()
{
    const QColor highlight = m_links->palette().color(QPalette::Active, QPalette::Highlight);
    const auto highlighted = [&] {
        const QImage image = m_links->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == highlight;
        return count;
    };
    QCOMPARE(highlighted(), 0);
    clicks::tab();
    const int onFirst = highlighted();
    // A band behind "New Client" at least as tall as a letter.
    QVERIFY2(onFirst > 8 * m_links->fontMetrics().horizontalAdvance("New Client"), qPrintable(QString::number(onFirst)));
    clicks::tab();
    clicks::tab();
    clicks::tab();
    QCOMPARE(clicks::focused(), m_close);
    QCOMPARE(highlighted(), 0);
}

void TestLinkHeader::clickLeavesTheFocusWhereItWas()
{
    QSignalSpy spy(m_links, &QLabel::linkActivated);
    QVERIFY(clicks::typeInto(m_before, "typed"));
    QVERIFY(clicks::clickAnchor(m_links, "edit"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("edit"));
    QCOMPARE(clicks::focused(), m_before);
    QCOMPARE(m_before->text(), QString("typed"));
}

// The mouse gives the link it clicks, whichever the keyboard is on; the
// keyboard's mark comes back after it.
void TestLinkHeader::clickWhileTheKeyboardIsOnALink()
{
    QSignalSpy spy(m_links, &QLabel::linkActivated);
    clicks::tab();
    QCOMPARE(m_links->focusedLink(), QString("new"));
    QVERIFY(clicks::clickAnchor(m_links, "help"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("help"));
    QCOMPARE(m_links->focusedLink(), QString("new"));
    QCOMPARE(m_links->selectedText(), QString("New Client"));
}

void TestLinkHeader::windowOpensOnItsFirstFieldNotALink()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *links = new ui::LinkLabel("<a href=\"new\">New</a>", &window);
    auto *close = new ui::LinkLabel("<a href=\"close\">Close</a>", &window);
    auto *field = new QLineEdit(&window);
    layout->addWidget(links);
    layout->addWidget(close);
    layout->addWidget(field);
    m_window->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(clicks::activate(&window));
    QTRY_COMPARE(clicks::focused(), field);
    // Shift+Tab reaches the links all the same.
    clicks::tab(true);
    QCOMPARE(clicks::focused(), close);
    clicks::tab(true);
    QCOMPARE(clicks::focused(), links);
    QCOMPARE(links->focusedLink(), QString("new"));
}

// A header whose links change with what the view shows (a Pause that
// becomes Resume, fewer links) while the keyboard is on it.
void TestLinkHeader::linksChangedWhileFocused()
{
    QSignalSpy spy(m_links, &QLabel::linkActivated);
    clicks::tab();
    clicks::tab();
    clicks::tab();
    QCOMPARE(m_links->focusedLink(), QString("help"));
    m_links->setText("<a href=\"resume\">Resume</a>");
    QCOMPARE(m_links->links(), QStringList{"resume"});
    // The link the keyboard was on is gone: Return gives nothing, Shift+Tab
    // goes to the last link there is.
    QTest::keyClick(m_links, Qt::Key_Return);
    QCOMPARE(spy.count(), 0);
    clicks::tab(true);
    QCOMPARE(m_links->focusedLink(), QString("resume"));
    QTest::keyClick(m_links, Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    clicks::tab();
    QCOMPARE(clicks::focused(), m_close);
}

void TestLinkHeader::returnOnARowOpensIt()
{
    QTableWidget grid(3, 2);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QString::number(r * 10 + c)));
    ui::openRowsOnReturn(&grid);
    ui::keysGiveLinks(&grid, m_links, {{Qt::Key_Insert, "new"}});
    QSignalSpy opened(&grid, &QAbstractItemView::doubleClicked);
    QSignalSpy given(m_links, &QLabel::linkActivated);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(clicks::activate(&grid));
    QVERIFY(clicks::clickCell(&grid, 1, 1));
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toModelIndex().row(), 2);
    QTest::keyClick(&grid, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(opened.count(), 2);
    QTest::keyClick(&grid, Qt::Key_Insert);
    QCOMPARE(given.count(), 1);
    QCOMPARE(given.at(0).at(0).toString(), QString("new"));
    // A cell being edited keeps its keys: Return ends the edit, no more.
    grid.editItem(grid.item(0, 0));
    QTRY_VERIFY(QApplication::focusWidget() != &grid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), &grid);
    QCOMPARE(opened.count(), 2);
    QCOMPARE(given.count(), 1);
}

// A link drawn grey cannot act: the keyboard passes it by, both ways, and a
// label of grey links only is passed by as a whole. It keeps its place.
void TestLinkHeader::greyLinksTakeNoFocus()
{
    m_links->setText("<a href=\"new\">New</a> " + ui::greyLink("void", "Delete") + " <a href=\"help\">Help</a>");
    QCOMPARE(m_links->links(), (QStringList{"new", "void", "help"}));
    QSignalSpy given(m_links, &QLabel::linkActivated);
    const QList<std::pair<QWidget *, QString>> forth = {
        {m_links, "new"}, {m_links, "help"}, {m_close, "close"}, {m_after, ""}};
    for (const auto &[widget, link] : forth) {
        clicks::tab();
        QCOMPARE(clicks::focused(), widget);
        if (auto *label = qobject_cast<ui::LinkLabel *>(widget)) {
            QCOMPARE(label->focusedLink(), link);
            QVERIFY(label->selectedText() != "Delete");
        }
    }
    const QList<std::pair<QWidget *, QString>> back = {
        {m_close, "close"}, {m_links, "help"}, {m_links, "new"}, {m_before, ""}};
    for (const auto &[widget, link] : back) {
        clicks::tab(true);
        QCOMPARE(clicks::focused(), widget);
        if (auto *label = qobject_cast<ui::LinkLabel *>(widget))
            QCOMPARE(label->focusedLink(), link);
    }
    QCOMPARE(given.count(), 0);

    // Grey on the link the keyboard is on: Return gives nothing.
    clicks::tab();
    clicks::tab();
    QCOMPARE(m_links->focusedLink(), QString("help"));
    m_links->setText("<a href=\"new\">New</a> " + ui::greyLink("help", "Help"));
    QTest::keyClick(m_links, Qt::Key_Return);
    QCOMPARE(given.count(), 0);

    // Nothing but grey: Tab and Shift+Tab go past the label.
    m_links->setText(ui::greyLink("void", "Delete"));
    m_before->setFocus(Qt::OtherFocusReason);
    clicks::tab();
    QCOMPARE(clicks::focused(), m_close);
    clicks::tab(true);
    QCOMPARE(clicks::focused(), m_before);
}

QTEST_MAIN(TestLinkHeader)
#include "tst_linkheader.moc"
