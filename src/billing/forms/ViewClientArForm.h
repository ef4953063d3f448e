#pragma once

#include "billing/forms/ArViewBase.h"
#include "platform/core/Money.h"

#include <QDate>

class QLineEdit;

// "Client A/R": one client's open items, with the total due handed over by
// the summary view. Its columns are those of the multi-currency member
// while the switch is on, whichever member it was opened as.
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
    void shapeForCurrencies() override;
    // The total due as the summary view now hands it over: the client's
    // balances, each in the local currency with the switch on.
    void rereadKeepingPlace() override;

private:
    bool m_shown = false;
};

class TViewClientArWithCurrencyForm : public TViewClientArForm
{
    Q_OBJECT
public:
    explicit TViewClientArWithCurrencyForm(const ArContext &context) : TViewClientArForm(context, true) {}
};
