/*
 * Builds the codes and texts that invoices and receivables rows carry: the message for an invoice
 * number past the 32-bit limit, and the six-character document number, both in C++ and as an SQL
 * expression for set-based writes. It also works out the stored invoice type, and the task group
 * and label of a time line on the by-task invoices.
 */
#include "billing/InvoiceCodes.h"

#include "app/KVAcctUtils.h"
#include "platform/core/DateEntry.h"

namespace invoicecodes {

QString InvoiceNumberTooLargeMessage(qint64 nextNumber)
{
    return QStringLiteral("The next Invoice Number would be %1, but invoice numbers go no higher than %2.\r\n"
                          "Please set a lower last Invoice Number with \"Set Last Invoice Number\".")
        .arg(nextNumber)
        .arg(MaxInvoiceNumber);
}

int TaskGroupOf(int taskId, const QString &taskDescr)
{
    // A blank or whitespace-only task description puts the line in group 0 whatever its id, and a
    // negative id is clamped to 0, so TaskLineLabel falls back to the line's own description in
    // both cases.
    return taskDescr.trimmed().isEmpty() ? 0 : qMax(taskId, 0);
}

QString TaskLineLabel(int taskId, const QString &taskDescr, const QString &descr, const QString &unnamed)
{
    if (TaskGroupOf(taskId, taskDescr) > 0)
        return taskDescr;
    return descr.trimmed().isEmpty() ? unnamed : descr;
}

QString DocumentNumber(int invNo)
{
    // "%6d" right-aligns in six places and the blanks become zeros: 42 gives "    42", then
    // "000042"; -5 gives "0000-5".
    return SpacesToZeros(QString::asprintf("%6d", invNo));
}

QString DocumentNumberSql(const QString &invNo)
{
    // Zeros in front up to six characters, a minus sign counted among them
    // as "%6d" counts it.
    const QString text = QStringLiteral("CAST(COALESCE(%1, 0) AS TEXT)").arg(invNo);
    // Worked case: 42 has LENGTH 2, so SUBSTR('000000', 1, 4) is '0000' and the result is
    // '000042'. Seven or more characters pass through unpadded.
    return QStringLiteral("(CASE WHEN LENGTH(%1) < 6 THEN SUBSTR('000000', 1, 6 - LENGTH(%1)) || %1 ELSE %1 END)")
        .arg(text);
}

int StoredInvoiceType(int typePassed, bool timeTaxed)
{
    int plain = 0;
    switch (typePassed) {
    // Each pair folds onto its first code. With tax on time it becomes the second: 2 passed
    // untaxed stores 1, and 1 passed taxed stores 2. Any other code, such as 22 or 23, is returned
    // as passed whatever timeTaxed says.
    case 1: case 2: plain = 1; break;
    case 3: case 4: plain = 3; break;
    case 9: case 10: plain = 9; break;
    case 20: case 21: plain = 20; break;
    default: return typePassed;
    }
    return timeTaxed ? plain + 1 : plain;
}

bool IsOneProjectType(int typeInvoice)
{
    return typeInvoice == 3 || typeInvoice == 4 || typeInvoice == 22 || typeInvoice == 23;
}

QString BilledLineName(const QString &table, qint64 id, const QDate &date)
{
    // Table names are compared without case; any table other than TimeLog and Expenses is named a
    // vendor expense.
    const QString kind = table.compare(QLatin1String("TimeLog"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Time log")
        : table.compare(QLatin1String("Expenses"), Qt::CaseInsensitive) == 0             ? QStringLiteral("Employee expense")
                                                                                         : QStringLiteral("Vendor expense");
    return QStringLiteral("%1 %2 of %3").arg(kind).arg(id).arg(dateentry::toText(date));
}

} // namespace invoicecodes
