#pragma once

#include "platform/db/Record.h"

namespace db { class Database; }

// The queries behind the printed reference lists, each read once with its
// calculated fields added to every row. Criteria are bound, never spliced.
class TListsDM
{
public:
    explicit TListsDM(db::Database &database) : m_db(database) {}

    RecordSet CltBillingQry() const;  // + RoundingFlagDescr
    RecordSet CltPhoneQry() const;    // + PhoneFaxNo
    RecordSet ConPhoneQry() const;    // + PhoneFaxNo
    RecordSet EmployeeQry() const;    // + Phones
    RecordSet CltTypesQry() const;
    RecordSet TaskCodesQry() const;
    RecordSet ExpCodesQry() const;
    RecordSet BankAcctQry() const;
    RecordSet CurrencyQry() const;
    // The projects of one project (jobId > 0), else of one client
    // (cltId > 0), else all, open ones only when asked; + BudgetAmt, ClosedStr.
    RecordSet SelectJobsList(int cltId, int jobId, bool openOnly) const;

    // The phone text of a client or contact: the fax below the phone.
    static QString PhoneFaxNo(const Record &row);
    // An employee's numbers, one a line, each ended by a line break.
    static QString Phones(const Record &row);

private:
    db::Database &m_db;
};
