#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The window a report shows while a long layout or a long print runs: the
// report's title, the pages laid out or printed so far and Cancel (Escape
// and closing the window cancel as well). A grid's export shows it too,
// with the share of the file written.
class TReportProgressForm : public QDialog
{
    Q_OBJECT
public:
    enum class Work { Layout, Print, Export };

    // `total`: the pages a print is to print (a layout does not know).
    explicit TReportProgressForm(const QString &title, Work work = Work::Layout, int total = 0);

    void SetPages(int pages);
    // `done` of `total`: pages, or an export's steps.
    void SetProgress(qint64 done, qint64 total);
    bool Cancelled() const { return m_cancelled; }

    QLabel *PagesLabel;
    QPushButton *CancelBtn;

public slots:
    void reject() override;

private:
    Work m_work;
    int m_total;
    QProgressBar *m_bar;
    bool m_cancelled = false;
};
