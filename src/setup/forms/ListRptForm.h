#pragma once

#include "platform/report/BandedReport.h"
#include "setup/ListsDM.h"

#include <QObject>

// The common body of the printed reference lists: a banded report on Letter
// paper with half-inch margins, fed by one query of its own lists module,
// whose page header carries the company's name, the list's title, the time
// of printing and the page number. Preview() shows it in the report preview
// and the form goes when the preview closes.
class TListRptForm : public QObject
{
    Q_OBJECT
public:
    TListsDM ListsDM;
    TBandedReport qrpt;
    QString CoNameLabel;

    Q_INVOKABLE void Preview();

protected:
    TListRptForm(db::Database &database, const QString &coName, const QString &title,
                 TPrinterOrientation orientation = poPortrait);

    // A column heading: centred and underlined unless told otherwise.
    void Heading(const QString &text, double left, double width, double top = 0,
                 TAlign align = TAlign::Center);
    // Headings of one row for a list of codes with a spacer after every
    // third row of a page.
    void CodeList(const RecordSet &rows, const QString &heading, TAlign headingAlign = TAlign::Center);
    // A blank line after every third row of each page.
    void CodeSpacer();
    // One group per name: the name and its phone (and fax) in the header,
    // every further number of the name on a row of its own.
    void PhoneList(const RecordSet &rows, const QString &nameField, const QString &nameHeading);
    TReportBand &Detail(double height = 0.18) { return qrpt.Band(TBandType::Detail, height); }
    double Width() const { return qrpt.BodyWidth(); }
    static TPrintFont Bold();
};
