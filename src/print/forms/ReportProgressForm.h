#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The window a report shows while a long layout runs: the report's title,
// the pages laid out so far and Cancel (Escape and closing the window
// cancel as well).
class TReportProgressForm : public QDialog
{
    Q_OBJECT
public:
    explicit TReportProgressForm(const QString &title);

    void SetPages(int pages);
    bool Cancelled() const { return m_cancelled; }

    QLabel *PagesLabel;
    QPushButton *CancelBtn;

public slots:
    void reject() override;

private:
    bool m_cancelled = false;
};
