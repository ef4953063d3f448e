#include "print/forms/ReportProgressForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TReportProgressForm::TReportProgressForm(const QString &title)
{
    setObjectName(QStringLiteral("ReportProgressForm"));
    setWindowTitle(title.trimmed().isEmpty() ? QStringLiteral("Preparing Report") : title);
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    PagesLabel = new QLabel(this);
    PagesLabel->setObjectName(QStringLiteral("PagesLabel"));
    PagesLabel->setMinimumWidth(280);
    auto *bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    bar->setRange(0, 0); // how many pages are to come is not known
    bar->setTextVisible(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(PagesLabel);
    layout->addWidget(bar);
    layout->addWidget(CancelBtn, 0, Qt::AlignHCenter);
    connect(CancelBtn, &QPushButton::clicked, this, &TReportProgressForm::reject);
    SetPages(0);
}

void TReportProgressForm::SetPages(int pages)
{
    // Before the first page is done the report is reading its rows.
    if (pages <= 0)
        PagesLabel->setText(QStringLiteral("Preparing the report ..."));
    else
        PagesLabel->setText(pages == 1 ? QStringLiteral("1 page prepared")
                                       : QStringLiteral("%1 pages prepared").arg(pages));
}

void TReportProgressForm::reject()
{
    // The window stays until the layout has stopped: the report takes it
    // down with its pages.
    m_cancelled = true;
    CancelBtn->setEnabled(false);
}
