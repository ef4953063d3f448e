#pragma once

#include "billing/forms/ArViewBase.h"
#include "platform/core/Money.h"

#include <QDate>

class QLineEdit;

// "Client A/R": one client's open items, with the total due handed over by
// the summary view.
class TViewClientArForm : public TArViewBase
{
    Q_OBJECT
public:
    explicit TViewClientArForm(const ArContext &context) : TViewClientArForm(context, false) {}

    QLineEdit *CltNameEdit;
    QLineEdit *TotalDueEdit;
    QTableView *OpenItemsGrid;
    int CltId = 0;
    QDate AgingDate;

    Q_INVOKABLE void ShowFor(int cltId, QDate agingDate, Money totalDue);
    void AdvPanel1AnchorClick(const QString &anchor) override;

protected:
    TViewClientArForm(const ArContext &context, bool withCurrency);

private:
    bool m_withCurrency;
};

class TViewClientArWithCurrencyForm : public TViewClientArForm
{
    Q_OBJECT
public:
    explicit TViewClientArWithCurrencyForm(const ArContext &context) : TViewClientArForm(context, true) {}
};
