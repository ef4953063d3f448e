#pragma once

#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class QPrinter;
class QWidget;
class TPrintObject;

// The print dialog: the page range between min and max, the printer, its
// orientation and paper. Returns false on Cancel; on OK sets *from and *to.
// Tests install their own runner; the program's runs QPrintDialog.
using TPrintDialogRunner =
    std::function<bool(QPrinter &printer, int minPage, int maxPage, int *from, int *to, QWidget *parent)>;
TPrintDialogRunner SetPrintDialogRunner(TPrintDialogRunner runner);

// A printer for a report: the default printer at high resolution, painting
// from the sheet's corner, set to the report's paper and orientation; where
// no printer is installed it writes a PDF file (named after the title).
// The file name offered for a report printed to PDF: its title made a
// single file name ("A/R DETAIL AGING" gives "A-R DETAIL AGING.pdf"), or
// "Report.pdf" for a report without a title.
QString SuggestedPdfName(const QString &title);
std::unique_ptr<QPrinter> MakeReportPrinter(const TPrintObject &prn);
// Tests install their own maker of the printer MakeReportPrinter sets up (a
// printer this machine does not have); an empty one puts the default back.
using TReportPrinterMaker = std::function<std::unique_ptr<QPrinter>()>;
TReportPrinterMaker SetReportPrinterMaker(TReportPrinterMaker maker);

// Gives the printer the report's paper size (Letter or Legal) and orientation.
void SetPrinterSettings(const TPrintObject &prn, QPrinter &printer);

// Prints the recorded pages: with ShowPrintDialog the user first picks the
// page range (and may turn the page or change the paper, which the printer
// keeps for the next print of the same report); Cancel prints nothing.
// Without the dialog the report's print range prints. The hourglass shows
// from the start, the windows paint throughout and a long print shows its
// progress (TReportLayoutPump). A print to a printer is painted into a
// private file of its own and handed to the printer as one job (with the
// options the dialog chose, HandOverPrintJob) only when every page is
// painted; cancelled before that, nothing reaches the printer, and the file
// goes in every case. A print to a file cancelled part-way removes the file.
// While one report prints no other starts. True when printed.
bool PrintReport(TPrintObject &prn, QPrinter &printer, QWidget *parent = nullptr);

// Widens a preview's page box (never narrows it) so that `widest`, the
// longest text it will show, reads whole in its font.
void FitPageBox(QLineEdit *box, const QString &widest);
