#include "print/CaptureSink.h"
#include "print/PrintFonts.h"
#include "print/forms/TestXPosForm.h"

#include <QtTest>

class TestTestInvoice : public QObject
{
    Q_OBJECT
private slots:
    void twoEqualPagesWithoutNumbersOrDate();
    void everyTextIsInTheInvoiceFont_data();
    void everyTextIsInTheInvoiceFont();
    void companyLabelsReplaceTheBuiltInTexts();
};

namespace {
QVector<TDrawnItem> itemsOf(const QVector<TDrawnItem> &items, TDrawnItem::Kind kind)
{
    QVector<TDrawnItem> out;
    for (const TDrawnItem &i : items)
        if (i.kind == kind)
            out.append(i);
    return out;
}
} // namespace

void TestTestInvoice::twoEqualPagesWithoutNumbersOrDate()
{
    TCaptureSink sink;
    TTestXPosForm form(QStringLiteral("Arial"), TLanguageMem());
    form.PrintTestInvoice();

    QCOMPARE(sink.reports.size(), 1);
    const TCaptureSink::Report &r = sink.last();
    QCOMPARE(r.pageCount, 2);
    QVERIFY(!r.printed);
    const QStringList expected{"INVOICE", "Invoice No.:", "Body(9pt) - X=2.0 / Y=8.0",
                               "Body/Bold(10pt) - X=4.25 / Y=6.125"};
    for (int page = 1; page <= 2; ++page) {
        QCOMPARE(r.texts(page), expected);
        const QVector<TDrawnItem> lines = itemsOf(r.drawn[page - 1], TDrawnItem::Line);
        QCOMPARE(lines.size(), 6);
        // The box and the two rules, at their places in inches.
        const QList<QRectF> expectedLines{{QPointF(3.5, 7.25), QPointF(5.0, 7.25)}, {QPointF(3.5, 7.25), QPointF(3.5, 8.5)},
                                          {QPointF(3.5, 8.5), QPointF(5.0, 8.5)},   {QPointF(5.0, 7.25), QPointF(5.0, 8.5)},
                                          {QPointF(0.125, 0.25), QPointF(2.0, 0.25)},
                                          {QPointF(0.125, 10.75), QPointF(2.0, 10.75)}};
        for (int i = 0; i < 6; ++i) {
            const QRectF &e = expectedLines[i];
            QVERIFY2(qAbs(lines[i].x - e.left()) < 0.02 && qAbs(lines[i].y - e.top()) < 0.02
                         && qAbs(lines[i].x2 - e.right()) < 0.02 && qAbs(lines[i].y2 - e.bottom()) < 0.02,
                     qPrintable(lines[i].toString()));
        }
        const QVector<TDrawnItem> texts = itemsOf(r.drawn[page - 1], TDrawnItem::Text);
        QVERIFY(qAbs(texts[2].x - 2.0) < 0.02);
        QVERIFY(qAbs(texts[3].x - 4.25) < 0.02);
        QVERIFY(texts[0].y < texts[1].y);
        QCOMPARE(texts[0].size, 14.0);
        QVERIFY(texts[0].style.testFlag(fsBold));
        QCOMPARE(texts[2].size, 9.0);
        QVERIFY(!texts[2].style.testFlag(fsBold));
        // The heading texts end at the same right edge.
        QVERIFY(qAbs(texts[0].right() - texts[1].right()) < 0.02);
    }
}

void TestTestInvoice::everyTextIsInTheInvoiceFont_data()
{
    QTest::addColumn<QString>("font");
    QTest::newRow("Arial") << "Arial";
    QTest::newRow("Times New Roman") << "Times New Roman";
    QTest::newRow("Courier New") << "Courier New";
}

void TestTestInvoice::everyTextIsInTheInvoiceFont()
{
    QFETCH(QString, font);
    TCaptureSink sink;
    TTestXPosForm form(font, TLanguageMem());
    form.PrintTestInvoice();
    const QString family = MakePrintFont(font, 10, {}).family();
    for (const QVector<TDrawnItem> &page : sink.last().drawn)
        for (const TDrawnItem &t : itemsOf(page, TDrawnItem::Text))
            QCOMPARE(t.family, family);
}

void TestTestInvoice::companyLabelsReplaceTheBuiltInTexts()
{
    TLanguageMem labels;
    TLanguageRow title;
    title.LabelId = 1;
    title.Caption = QStringLiteral("FACTURE");
    labels.append(title);
    TCaptureSink sink;
    TTestXPosForm form(QStringLiteral("Arial"), labels);
    form.PrintTestInvoice();
    QCOMPARE(sink.last().texts(1).mid(0, 2), (QStringList{"FACTURE", "Invoice No.:"}));
    QCOMPARE(sink.last().texts(2).value(0), QStringLiteral("FACTURE"));
}

QTEST_MAIN(TestTestInvoice)
#include "tst_testinvoice.moc"
