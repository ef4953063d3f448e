#pragma once

#include "platform/core/Money.h"
#include "platform/print/PrintObject.h"

#include <QStringList>
#include <array>
#include <memory>

class TArRptDM;
class TPrintHelper;
namespace db { class Row; }

// The printed list of the Client Payments view: the payment applications
// as the view last loaded and sorted them, grouped by bank or by client,
// with a total per check (when it has more than one line), per group (the
// same) and overall, into the print preview.
class TClientPaymentsRpt
{
public:
    virtual ~TClientPaymentsRpt();

    // Keeps only rows of the bank and the client given (each when above 0).
    void PrintReport(TArRptDM &arRptDM, int bankId, int cltId);

    // Width of the boxes that wrap names and comments: 165 pixels at 96 dpi.
    static constexpr double WrapWidthInches = 165.0 / 96.0;
    static const QString FontName;

    TPrintObject prn;

protected:
    explicit TClientPaymentsRpt(bool byClient);

private:
    using Totals = std::array<Money, 3>;
    void detailLine(const db::Row &r);
    void checkTotal();
    void groupTotal();
    void finalTotal();
    void pageTop();
    void writeTotals(const Totals &t);
    QStringList wrap(const QString &text) const;

    bool m_byClient;
    std::unique_ptr<TPrintHelper> m_ph;
    bool m_firstPage = true;
    bool m_groupDue = true;
    QString m_groupName;
    int m_checkCount = 0;
    int m_groupCount = 0;
    Totals m_check{}, m_group{}, m_final{};
};

class TClientPaymentsByBankRptForm : public TClientPaymentsRpt
{
public:
    TClientPaymentsByBankRptForm() : TClientPaymentsRpt(false) {}
};

class TClientPaymentsByClientRptForm : public TClientPaymentsRpt
{
public:
    TClientPaymentsByClientRptForm() : TClientPaymentsRpt(true) {}
};
