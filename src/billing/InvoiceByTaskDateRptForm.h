#pragma once

#include "billing/InvoiceLayout.h"

// An invoice that sums one project's time by task code and date: the time
// logs of one task, day and rate make one line under the task's name, as
// long as that line's hours times its rate is its amount; a task of several
// lines ends with its total. A log without a task is a line of its own
// under its own description. Expenses and purchases are listed one per item.
class TInvoiceByTaskDateRptForm : public TInvoiceLayout
{
public:
    using TInvoiceLayout::TInvoiceLayout;

protected:
    bool descriptionFirst() const override { return true; }
    bool projectAtPageTop(int typeInvoice) const override { return typeInvoice == 22; }
    void printBody() override;

    // The by-task twin leaves out the date, the task totals and the text of
    // the hours subtotal.
    virtual bool showSummaryDate() const { return true; }
    virtual bool printTaskTotals() const { return true; }
    virtual bool namedHoursSubtotal() const { return true; }

private:
    struct Pending
    {
        int taskId = -1;
        QString taskDescr;
        QDate date;
        double rate = 0;
        double hours = 0;
        Money amount;
        Money tax;
    };

    void printPendingLine();
    void printTaskTotal(bool nextStandsAlone = false);
    void closeSection();

    Pending m_pending;
    int m_taskLines = 0;
    double m_taskHours = 0;
    Money m_taskAmount;
    double m_sectionHours = 0;
};

// The same summary by task code without dates: a new line still starts
// with each day, but the day is not shown, and tasks carry no totals.
class TInvoiceByTaskRptForm : public TInvoiceByTaskDateRptForm
{
public:
    using TInvoiceByTaskDateRptForm::TInvoiceByTaskDateRptForm;

protected:
    bool projectAtPageTop(int typeInvoice) const override
    {
        return typeInvoice == 23 || typeInvoice == 3 || typeInvoice == 4;
    }
    bool showSummaryDate() const override { return false; }
    bool printTaskTotals() const override { return false; }
    bool namedHoursSubtotal() const override { return false; }
};
