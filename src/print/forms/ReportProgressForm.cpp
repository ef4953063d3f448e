/*
 * Shows the progress of one layout, print or export in an application-modal dialog with a label, a
 * bar and Cancel. The kind of work is fixed at construction and decides how SetPages and
 * SetProgress read their numbers: page counts for a layout or print, a percentage of steps for an
 * export. The two methods hand over to each other by kind. Cancel, Escape and closing only set a
 * flag through reject; the dialog stays open for its owner to poll Cancelled and take down.
 */
#include "print/forms/ReportProgressForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TReportProgressForm::TReportProgressForm(const QString &title, Work work, int total)
    : m_work(work), m_total(std::max(0, total))
{
    setObjectName(QStringLiteral("ReportProgressForm"));
    // A blank or whitespace-only title gets a caption chosen by the kind of work.
    setWindowTitle(!title.trimmed().isEmpty() ? title
                   : work == Work::Print      ? QStringLiteral("Printing Report")
                   : work == Work::Export     ? QStringLiteral("Export")
                                              : QStringLiteral("Preparing Report"));
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    PagesLabel = new QLabel(this);
    PagesLabel->setObjectName(QStringLiteral("PagesLabel"));
    PagesLabel->setMinimumWidth(280);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    // How many pages a layout makes is not known until it ends.
    m_bar->setRange(0, m_work == Work::Print ? std::max(1, m_total) : m_work == Work::Export ? 100 : 0);
    m_bar->setTextVisible(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(PagesLabel);
    layout->addWidget(m_bar);
    layout->addWidget(CancelBtn, 0, Qt::AlignHCenter);
    connect(CancelBtn, &QPushButton::clicked, this, &TReportProgressForm::reject);
    SetPages(0);
}

void TReportProgressForm::SetProgress(qint64 done, qint64 total)
{
    if (m_work != Work::Export) {
        SetPages(int(done));
        return;
    }
    // Example: 250 of 1000 steps gives 25 %. A zero or negative total gives 0, and the result is
    // clamped to 0..100.
    const int percent = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
    m_bar->setValue(percent);
    PagesLabel->setText(done <= 0 ? QStringLiteral("Writing the file ...")
                                  : QStringLiteral("%1 % of the file written").arg(percent));
}

void TReportProgressForm::SetPages(int pages)
{
    if (m_work == Work::Export) {
        SetProgress(pages, m_total);
        return;
    }
    if (m_work == Work::Print) {
        // Example: page 5 of a 12-page print reads "5 of 12 pages printed". Past the total the
        // larger count shows, so page 13 reads "13 of 13" while the bar stays full.
        m_bar->setValue(std::clamp(pages, 0, m_bar->maximum()));
        if (pages <= 0)
            PagesLabel->setText(QStringLiteral("Printing the report ..."));
        else
            PagesLabel->setText(QStringLiteral("%1 of %2 pages printed").arg(pages).arg(std::max(pages, m_total)));
        return;
    }
    // Before the first page is done the report is reading its rows.
    if (pages <= 0)
        PagesLabel->setText(QStringLiteral("Preparing the report ..."));
    else
        PagesLabel->setText(pages == 1 ? QStringLiteral("1 page prepared")
                                       : QStringLiteral("%1 pages prepared").arg(pages));
}

void TReportProgressForm::reject()
{
    // The window stays until the layout or print has stopped: the report
    // takes it down.
    m_cancelled = true;
    // Overriding reject keeps the dialog open. Disabling Cancel makes any further click do nothing
    // until the work stops.
    CancelBtn->setEnabled(false);
}
