/*
 * Prints a two-page calibration invoice through its own print object. The constructor sets the
 * print object for a Letter, portrait preview with the print dialog, and keeps two hidden labels
 * that only carry the invoice font and a 16-pixel Lucida Console body font. PrintTestInvoice reads
 * those fonts back, sets margins, detail area and headings through a print helper, names the
 * report after the invoice label, lays out the same page twice and ends the report. Label texts
 * come from the given language rows by id, with built-in English as the fallback.
 */
#include "print/forms/TestXPosForm.h"

#include "print/PrintHelper.h"

#include <QLabel>

TTestXPosForm::TTestXPosForm(const QString &invoiceFontName, const TLanguageMem &labels, QWidget *owner)
    : QWidget(owner), m_labels(labels)
{
    // The widget is never meant to appear; it only owns the labels and the print object.
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
    prn.Orientation = poPortrait;
    prn.PaperSize = Letter;
    prn.Preview = true;
    prn.ShowPrintDialog = true;
    prn.PrintPageNumbers = false;

    FontLbl = new QLabel(this);
    FontLbl->setObjectName(QStringLiteral("FontLbl"));
    FontLbl->setFont(QFont(invoiceFontName));
    FontLbl->hide();

    BodyFontLbl = new QLabel(this);
    BodyFontLbl->setObjectName(QStringLiteral("BodyFontLbl"));
    QFont body(QStringLiteral("Lucida Console"));
    body.setPixelSize(16);
    BodyFontLbl->setFont(body);
    BodyFontLbl->hide();
}

QString TTestXPosForm::LabelText(int labelId, const QString &builtIn) const
{
    const TLanguageRow *row = m_labels.find(labelId);
    // Label 1 is the invoice heading and 2 the number caption; an id missing from the rows falls
    // back to the built-in text.
    return row ? row->Caption : builtIn;
}

void TTestXPosForm::PrintTestInvoice()
{
    const QString font = FontLbl->font().family();
    // 16 pixels at 96 dpi are 12 points.
    const int bodySize = qRound(BodyFontLbl->font().pixelSize() * 72.0 / 96.0);
    TPrintHelper ph(&prn);
    ph.PrintDateTime = false;
    // The invoice's margins, widened to the two rules that show on paper
    // where the printer's edges are (0.125 in from the left, 10.75 in
    // down): they are meant to reach that far.
    ph.SetMargins(0.25, 10.75, 0.125, 8.35);
    ph.SetDetailArea(0.25, 10.5);
    ph.SetBodyFont(BodyFontLbl->font().family(), bodySize);
    ph.SetColumnGap(1);
    ph.SetPageHeadings(QString(), font, 10, {}, QString(), font, 10, {});
    // The report is named from the same heading text that each page prints at its top.
    prn.NameFromTitle(LabelText(1, QStringLiteral("INVOICE")));

    printPage(font);
    prn.NewPage();
    printPage(font);
    prn.EndReport();
}

void TTestXPosForm::printPage(const QString &font)
{
    // Each page starts 0.5 in down; WriteLine and DrawLine take inch positions, X before Y, as the
    // sample texts state.
    prn.SetYPosition(0.5);
    prn.SetFont(font, 14, fsBold);
    prn.WriteLineRight(LabelText(1, QStringLiteral("INVOICE")), -2);
    prn.NextLine();
    prn.SetFont(font, 10, fsBold);
    prn.NextLine();
    prn.WriteLineRight(LabelText(2, QStringLiteral("Invoice No.:")), -2);
    prn.NextLine();

    prn.SetFont(font, 9, {});
    prn.WriteLine(QStringLiteral("Body(9pt) - X=2.0 / Y=8.0"), 2.0, 8.0);
    prn.SetFont(font, 10, fsBold);
    prn.WriteLine(QStringLiteral("Body/Bold(10pt) - X=4.25 / Y=6.125"), 4.25, 6.125);

    // A box 1.5 in wide and 1.25 in high, with corners at (3.5, 7.25) and (5.0, 8.5).
    prn.DrawLine(3, 3.5, 7.25, 5.0, 7.25);
    prn.DrawLine(3, 3.5, 7.25, 3.5, 8.5);
    prn.DrawLine(3, 3.5, 8.5, 5.0, 8.5);
    prn.DrawLine(3, 5.0, 7.25, 5.0, 8.5);

    // The two rules, 0.125 in from the left at 0.25 in and 10.75 in down, match the widened
    // margins set in PrintTestInvoice.
    prn.DrawLine(3, 0.125, 0.25, 2.0, 0.25);
    prn.DrawLine(3, 0.125, 10.75, 2.0, 10.75);
}
