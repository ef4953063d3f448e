#pragma once

#include "billing/forms/ArRptForm.h"

#include <QDate>

// What each client owes by age at an aging date, with the report's total.
class TArSummaryAgingRptForm : public TArRptForm
{
    Q_OBJECT
public:
    explicit TArSummaryAgingRptForm(const ArContext &context);

    QString FootLabel;
    QStringList Captions; // total due, current, 31-60, 61-90, 91 plus

    Q_INVOKABLE void PreviewReport(QDate agingDate);
};
