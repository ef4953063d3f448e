#pragma once

#include <QList>
#include <QPageSize>
#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class QPrinter;
class QWidget;
class TPrintObject;

// The help topic of both print previews (F1), each with a part of its own.
constexpr int PreviewHelpContext = 190030;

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
// "Report.pdf" for a report without a title. The program's print dialog
// offers it for Print to File every time it opens, in the folder of the
// last file printed to or else the one the dialog offers.
QString SuggestedPdfName(const QString &title);
std::unique_ptr<QPrinter> MakeReportPrinter(const TPrintObject &prn);
// Tests install their own maker of the printer MakeReportPrinter sets up (a
// printer this machine does not have); an empty one puts the default back.
using TReportPrinterMaker = std::function<std::unique_ptr<QPrinter>()>;
TReportPrinterMaker SetReportPrinterMaker(TReportPrinterMaker maker);

// The papers a print queue takes, as its driver lists them; empty where
// that is not known (the report's own paper is sent). The program asks the
// print system; tests install their own queue's list (an empty function
// puts the print system back).
using TQueuePapers = std::function<QList<QPageSize>(const QString &queue)>;
TQueuePapers SetQueuePapers(TQueuePapers papers);

// The paper a print goes out on, set on the printer whatever a print
// dialog left there (a queue's default paper, A4 in most of Europe): the
// page the report was laid out and previewed on, Letter or Legal, upright
// or turned as the report is; on a queue that takes no such paper, the
// paper it has (the one the dialog left, where the queue takes that), onto
// which the page is fitted whole. The report's printer is made with it,
// and every print sets it again after the dialog.
void SetJobPaper(const TPrintObject &prn, QPrinter &printer);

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
