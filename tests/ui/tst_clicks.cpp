#include "Clicks.h"

#include <QtTest>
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
};

void TestClicks::linksAreFoundWhereDrawn()
{
    QWidget w;
    auto *label = new QLabel(&w);
    label->setTextFormat(Qt::RichText);
    label->setText("<b>Timer</b> <a href=\"pause\">Pause</a> &nbsp; <a href=\"stop\">Stop/Log</a>"
                   "<br><a href=\"cancel\">Stop/Cancel</a>");
    (new QVBoxLayout(&w))->addWidget(label);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(clicks::anchors(label), (QStringList{"pause", "stop", "cancel"}));
    QStringList activated;
    connect(label, &QLabel::linkActivated, this, [&](const QString &h) { activated << h; });
    QVERIFY(clicks::clickAnchor(label, "stop"));
    QVERIFY(clicks::clickAnchor(label, "cancel"));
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
    QVERIFY(clicks::clickChild(&w, "OkBtn"));
    ok->setEnabled(false);
    QVERIFY(!clicks::click(ok));
    QVERIFY(!clicks::click(hidden));
    QCOMPARE(clicked, 1);
}

QTEST_MAIN(TestClicks)
#include "tst_clicks.moc"
