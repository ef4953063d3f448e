#pragma once

#include <QDate>
#include <QString>

// Codes carried by invoices and receivables rows, and the document number
// under which an invoice appears in them.
namespace invoicecodes {

// TypeTrans of ArOpen / ArActy.
constexpr int TransInvoice = 1;
constexpr int TransPayment = 2;
constexpr int TransVoid = 3;
// ApplyToType: the row applies to an invoice, or to cash on account (whose
// ApplyToID is then an ArOpen id, not an invoice id).
constexpr int ApplyToInvoice = 1;
constexpr int ApplyToCashOnAccount = 2;
// TypeRecord of the work detail and TypeExpense of the expense lines.
constexpr int RecordTimeLog = 1;
constexpr int RecordEmployeeExpense = 2;
constexpr int RecordVendorExpense = 3;

// The highest number an invoice can carry (InvNo, the document numbers and
// NextNums hold 32-bit integers), and what is said when the next number
// would pass it.
constexpr qint64 MaxInvoiceNumber = 2147483647;
QString InvoiceNumberTooLargeMessage(qint64 nextNumber);

// "%6d" with the blanks turned into zeros: 123 -> "000123"; longer numbers
// are written in full.
QString DocumentNumber(int invNo);
// The same as an SQL expression over `invNo`, an integer expression (NULL
// counts as 0), for set-based writes.
QString DocumentNumberSql(const QString &invNo);

// The TypeInvoice stored for a posted invoice: the plain code of its kind
// plus one when the time lines carry tax (kinds 1, 3, 9 and 20); the task
// layouts (22, 23) are stored as passed.
int StoredInvoiceType(int typePassed, bool timeTaxed);
// The task group a time line falls in on the invoices by task: its task,
// or 0 for time without a task (none given, a task code that is gone, or
// one whose description is empty). Such time is summed with no other line:
// each of its lines stands alone, under its own description (TaskLineLabel),
// so that nothing billed goes without a name, nor a total without a task.
int TaskGroupOf(int taskId, const QString &taskDescr);
// What names a time line on the invoices by task: its task's description,
// or, for time without a task, the line's own description, or `unnamed`
// when it has none either: no billed line goes without a label.
QString TaskLineLabel(int taskId, const QString &taskDescr, const QString &descr, const QString &unnamed);
// The label of such a line on the screen.
inline const char *const UnnamedTimeLine = "(no description)";
// Whether an invoice of this type names one project (JobId).
bool IsOneProjectType(int typeInvoice);

// A billable line as messages name it: "Time log 12 of 18-Nov-2008",
// "Employee expense 3 of ...", "Vendor expense 5 of ..." (by its table).
QString BilledLineName(const QString &table, qint64 id, const QDate &date);

} // namespace invoicecodes
