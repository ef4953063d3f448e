#pragma once

#include <QDialog>
#include <QImage>
#include <memory>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;
class QToolButton;
class TPrintObject;

// The preview of the banded (report-designer style) reports: the report's
// pages with paging, a zoom that steps by 10, printing through the printer
// set-up dialog, and a caption that counts the pages ready.
class TQReportsPreviewForm : public QDialog
{
    Q_OBJECT
public:
    enum class Status { Ready, Busy, Finished };

    // The window for a report's printer; the caption is the report's title
    // when it has one.
    static TQReportsPreviewForm *CreatePreview(QWidget *owner, TPrintObject *reportPrinter);
    ~TQReportsPreviewForm() override;

    // Opening: the next page-available notice starts the window at page 1, 100 %.
    void FormShow();
    // Shows the window modally until it closes.
    void ShowModalPreview();
    // The report has `pages` pages prepared so far, in this state.
    void PageAvailable(int pages, Status status);

    int PageNumber() const { return m_page; }
    int Zoom() const { return m_zoom; }
    const QImage &PageImage() const { return m_image; }

    void FirstPageBtnClick();
    void PreviousPageBtnClick();
    void NextPageBtnClick();
    void LastPageLastClick();
    void ZoomUpClick();
    void ZoomDownClick();
    void PrintBtnClick();
    void ExitBtnClick();

    QPrinter &Printer();

private:
    TQReportsPreviewForm(QWidget *owner, TPrintObject *reportPrinter);
    void UpdatePageLabel();
    void UpdateZoomLabel();
    void showPage();

    TPrintObject *m_prn;
    bool m_firstPage = false;
    bool m_printable = false; // its pages are shown
    int m_page = 1;
    int m_zoom = 100;
    int m_pages = 0;
    QImage m_image;
    std::unique_ptr<QPrinter> m_printer;

    QToolButton *PrintBtn;
    QToolButton *FirstPageBtn;
    QToolButton *PreviousPageBtn;
    QLineEdit *PageNoEdit;
    QToolButton *NextPageBtn;
    QToolButton *LastPageLast;
    QLineEdit *ZoomEdit;
    QWidget *ZoomBtn;
    QPushButton *ExitBtn;
    QScrollArea *QRPreview;
    QLabel *m_pageLabel;
};
