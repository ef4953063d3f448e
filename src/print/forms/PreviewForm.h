#pragma once

#include <QDialog>
#include <QImage>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;
class QToolButton;
class TPrintObject;

// The print engine's preview window: one recorded page at a time at a
// chosen zoom, page buttons and keys (F2 first, F3 previous, F4 next, F5
// last, F9 print, F12 exit), printing through the print dialog. It draws
// pages by replaying them on its page image at the zoom.
class TPreviewForm : public QDialog
{
    Q_OBJECT
public:
    // Percent per zoom item; the first four differ from their labels.
    static constexpr int ZoomFactors[7] = {52, 64, 78, 94, 100, 110, 120};

    explicit TPreviewForm(TPrintObject *printer, QWidget *parent = nullptr);
    ~TPreviewForm() override;

    // Prepares the window as it opens and shows it modally.
    void ShowPreview();
    // What opening does: start zoom item, page 1, hints, zoom applied.
    void FormShow();

    int CurrentPage() const { return m_currentPage; }
    // The page at 100 % in screen pixels.
    int GetWidth() const;
    int GetHeight() const;
    const QImage &PageImage() const { return m_image; }

    void ShowPage();
    void ApplyZoom();
    void PageNumberCheck();
    void AdjustScrollBox();

    void FirstPageClick();
    void PrevPageClick();
    void NextPageClick();
    void LastPageClick();
    void PrintBtnClick();
    void ExitBtnClick();

    // The printer this preview prints on (made on first use), so that what
    // the user chose in the print dialog holds for the next print.
    QPrinter &Printer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool handleKey(int key);

    TPrintObject *m_prn;
    int m_currentPage = 1;
    QImage m_image;
    std::unique_ptr<QPrinter> m_printer;

    QToolButton *PrintBtn;
    QToolButton *FirstPage;
    QToolButton *PrevPage;
    QLineEdit *PgNumb;
    QToolButton *NextPage;
    QToolButton *LastPage;
    QComboBox *ZoomFactor;
    QPushButton *ExitBtn;
    QScrollArea *ScrollBox1;
    QWidget *m_canvas;
    QLabel *DisplayPage;
};
