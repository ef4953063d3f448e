/*
 * Common setup for the printed lists, plus helpers that derived reports use to add headings,
 * detail rows, spacers and phone groups. The constructor fixes paper, margins and the page header.
 * Subclasses then add their bands and set the data, and Preview shows the result and disposes of
 * the form.
 */
#include "setup/forms/ListRptForm.h"

#include "platform/report/ReportFields.h"

TListRptForm::TListRptForm(db::Database &database, const QString &coName, const QString &title,
                           TPrinterOrientation orientation)
    : ListsDM(database), CoNameLabel(coName.toUpper())
{
    qrpt.Title = title;
    qrpt.Orientation = orientation;
    qrpt.PaperSize = Letter;
    qrpt.MarginTop = qrpt.MarginBottom = qrpt.MarginLeft = qrpt.MarginRight = 0.5;
    // The page header prints on the first page too.
    qrpt.PrintFirstPageHeader = true;
    TReportBand &ph = qrpt.Band(TBandType::PageHeader, 0.5);
    // Width() is the body width, so the centred labels span the margins; the page number's 2-wide
    // field ends at the right margin.
    ph.AddLabel(CoNameLabel, 0, 0, Width(), TAlign::Center, Bold());
    ph.AddLabel(title, 0, 0.2, Width(), TAlign::Center, Bold());
    ph.AddSystem(TSysData::DateTime, QString(), 0, 0, 2);
    ph.AddSystem(TSysData::PageNumber, QStringLiteral("Page: "), Width() - 2, 0, 2, TAlign::Right);
}

TPrintFont TListRptForm::Bold()
{
    return TPrintFont{QStringLiteral("Arial"), 10, fsBold};
}

void TListRptForm::Heading(const QString &text, double left, double width, double top, TAlign align)
{
    // Headings use the report's own font, underlined, rather than Bold().
    TPrintFont font = qrpt.Font;
    font.style |= fsUnderline;
    // Every heading adds its label to the ColumnHeader band obtained with height 0.4.
    qrpt.Band(TBandType::ColumnHeader, 0.4).AddLabel(text, left, top, width, align, font);
}

void TListRptForm::CodeList(const RecordSet &rows, const QString &heading, TAlign headingAlign)
{
    qrpt.SetData(rows);
    Heading(heading, 0, 3, 0.1, headingAlign);
    Detail().AddField(FieldText(QStringLiteral("Descr")), 0, 0, 4);
}

void TListRptForm::CodeSpacer()
{
    // The spacer prints only when detailOnPage is a multiple of 3.
    Detail().AddChild(0.15).printIf = [](const TReportContext &c) { return c.detailOnPage % 3 == 0; };
}

void TListRptForm::Preview()
{
    qrpt.Preview();
    // The form schedules its own deletion once qrpt.Preview() returns, so it must not be used
    // after Preview.
    deleteLater();
}

void TListRptForm::PhoneList(const RecordSet &rows, const QString &nameField, const QString &nameHeading)
{
    TBandedReport &r = qrpt;
    TPrintFont heading = r.Font;
    heading.style |= fsUnderline;
    TReportBand &h = r.Band(TBandType::ColumnHeader, 0.3);
    h.AddLabel(nameHeading, 0, 0.05, 3, TAlign::Center, heading);
    h.AddLabel(QStringLiteral("PHONES"), 3.5, 0.05, 3, TAlign::Center, heading);
    // One group per value of nameField: its header holds the name and the PhoneFaxNo memo, and
    // each detail row prints PhoneNos under the phones column.
    TReportGroup &g = r.AddGroup(FieldText(nameField));
    TReportBand &gh = g.Header(0.18);
    gh.AddField(FieldText(nameField), 0, 0, 3.4);
    gh.AddMemo(FieldText(QStringLiteral("PhoneFaxNo")), 3.5, 0, 3);
    g.Footer(0.15);
    r.Band(TBandType::Detail, 0.18).AddField(FieldText(QStringLiteral("PhoneNos")), 3.5, 0, 3);
    // The rows are set only after all bands are defined.
    r.SetData(rows);
}
