/*
 * Makes the open sample company as long and as full as its columns allow, then posts one invoice
 * of each layout from it. LengthenSampleCompany first rewrites the company's catalog row through
 * UpdateCompany. It then rewrites rows table by table with SQL: lengthenColumns fills each listed
 * column to the width the company schema gives it, using filled and wideText. After that come
 * multi-line descriptions, a new currency, dated copies of the time and expense rows, scaled
 * amounts and tax, one tall log and the invoice label. The company is reopened and its currency
 * and language memory reloaded before post builds and posts each invoice.
 */
#include "LongNamesCompany.h"

#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "app/schema/CatalogSchema.h"
#include "app/schema/CompanySchema.h"
#include "billing/InvoiceDM.h"
#include "platform/core/Money.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QStringList>

namespace {

// Words that make a long, real-looking text of capitals and wide letters.
const QString kFiller = QStringLiteral(
    "Wolverhampton Westmoreland Harborview Consolidated Manufacturing Warehousing and Distribution Works "
    "MMXXIV Northshore Holdings Worldwide Wholesale Machinery Group Overseas Management");

// The widest capitals to `width` characters. The key's low bits lead as W
// and M, so that rows stay apart; then words of W and M, or one unbroken
// run of them.
QString wideText(qint64 key, int width, bool blanks)
{
    // The key's bits, lowest first, give W for 0 and M for 1, at most six of them. For example,
    // key 5 with blanks and width 10 gives "MWMWWW", then the pattern, cut to "MWMWWW WMW".
    QString text;
    for (int bit = 0; bit < 6 && text.size() < width; ++bit)
        text += (key >> bit) & 1 ? QLatin1Char('M') : QLatin1Char('W');
    const QString pattern = blanks ? QStringLiteral(" WMWWM MWMMW WWMWM") : QStringLiteral("WMWWMMWMMWWWMWM");
    while (text.size() < width)
        text += pattern;
    text.truncate(width);
    // A cut that ends on the pattern's blank gets a W in its place, so the text never ends in a
    // blank and keeps exactly `width` characters.
    if (text.endsWith(QLatin1Char(' ')))
        text[width - 1] = QLatin1Char('W');
    return text;
}

// In word style the row's own text leads, followed by filler words, and `key` is unused. In the
// capital styles `own` is ignored. For example, "Euros" at width 40 gives "Euros Wolverhampton
// Westmoreland Harborv". A width of 0 gives an empty text in every style.
QString filled(LongText style, const QString &own, int width, qint64 key = 0)
{
    if (style != LongText::Words)
        return wideText(key, width, style == LongText::WideCapitals);
    QString text = own.trimmed();
    while (text.size() < width)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + kFiller;
    // The final trim can leave a word-style text a character short of `width` when the cut falls
    // just after a word.
    return text.left(width).trimmed();
}

// Zero for a column the table does not have, which callers skip. This lets one column list serve
// tables that have only some of its columns.
int widthOf(const db::TableDef &table, const QString &column)
{
    const db::ColumnDef *c = table.column(column);
    return c ? c->width : 0;
}

// Every row's texts in `columns` filled to their full width.
void lengthenColumns(LongText style, db::Database &db, const QString &table, const QStringList &columns)
{
    const db::TableDef &def = companySchema().require(table);
    // Each row's ID is the key, so capital-style texts of different rows differ in their first
    // letters.
    for (const Record &row : db.query(QStringLiteral("SELECT * FROM %1").arg(table))) {
        for (const QString &column : columns) {
            const int width = widthOf(def, column);
            if (width <= 0)
                continue;
            db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, column),
                    {filled(style, row.text(column), width, row.integer(QStringLiteral("ID"))),
                     row.value(QStringLiteral("ID"))});
        }
    }
}

// A description of several lines, as typed ones run.
QString longDescription(LongText style, const QString &own, qint64 key = 0)
{
    // The two lines use keys `key` and `key + 1`, so they start differently. They are 150 and 110
    // characters long, joined by CRLF as typed text is.
    if (style != LongText::Words) {
        const bool blanks = style == LongText::WideCapitals;
        return wideText(key, 150, blanks) + QStringLiteral("\r\n") + wideText(key + 1, 110, blanks);
    }
    return own + QStringLiteral(": reviewed the warehouse management workflow with the operations team, "
                                "documented every exception\r\nWorked through the overnight reconciliation "
                                "of the Westmoreland accounts and the quarterly Wholesale Machinery report");
}

// Each row copied `copies` times, a week apart after the last day of the
// sample, unbilled.
void copyRows(db::Database &db, const QString &table, const QString &dateField, int copies)
{
    // The rows are read once, before any insert, so copies made in this call are never copied
    // again. All the inserts commit together.
    const RecordSet rows = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
    db::Transaction tx(db);
    for (int copy = 1; copy <= copies; ++copy) {
        for (const Record &source : rows) {
            Record row;
            // The ID is left out so each copy gets a new one.
            for (int i = 0; i < source.count(); ++i)
                if (source.fieldName(i).compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                    row.setValue(source.fieldName(i), source.value(i));
            // Copy n is dated 7 × n + 35 days after its source: copy 1 is 42 days later, copy 2 is
            // 49 days later.
            row.setValue(dateField, source.date(dateField).addDays(7 * copy + 35));
            row.setValue(QStringLiteral("Billed"), false);
            row.setValue(QStringLiteral("InvID"), 0);
            db.insert(table, row);
        }
    }
    tx.commit();
}

void setLabel(db::Database &db, int labelId, const QString &label, const QString &caption)
{
    // An existing caption is overwritten on every row with that LabelId. Otherwise one English row
    // with LanguageId 1 is added.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM Language WHERE LabelId = ?"), {labelId}).toInt() > 0) {
        db.exec(QStringLiteral("UPDATE Language SET Caption = ? WHERE LabelId = ?"), {caption, labelId});
        return;
    }
    Record r;
    r.setValue(QStringLiteral("LanguageId"), 1);
    r.setValue(QStringLiteral("Language"), QStringLiteral("English"));
    r.setValue(QStringLiteral("LabelId"), labelId);
    r.setValue(QStringLiteral("Label"), label);
    r.setValue(QStringLiteral("LabelDescr"), label);
    r.setValue(QStringLiteral("Caption"), caption);
    db.insert(QStringLiteral("Language"), r);
}

int post(LongText style, TKVAcctDM &kv, int type, int cltId, int jobId)
{
    // Each call builds a fresh invoice for the client and job from their unbilled time and
    // expenses. The comments are keyed by the layout type and the two terms phrases by 1 and 2.
    TInvoiceDM dm(kv);
    dm.NewInvoiceHeader();
    dm.InvHdrMem.setValue(QStringLiteral("CltId"), cltId);
    dm.InvHdrMem.setValue(QStringLiteral("JobId"), jobId);
    dm.InvHdrMem.setValue(QStringLiteral("InvDate"), QDate(2009, 6, 30));
    dm.InvHdrMem.setValue(QStringLiteral("InvComments"), longDescription(style, QStringLiteral("Comments"), type));
    dm.InvHdrMem.setValue(QStringLiteral("InvoiceTermsPhrase1"), filled(style, QStringLiteral("Net 30 days"), 75, 1));
    dm.InvHdrMem.setValue(QStringLiteral("InvoiceTermsPhrase2"), filled(style, QStringLiteral("Thank you"), 75, 2));
    // The last argument is true only for the layouts 22 and 23.
    dm.LoadUnbilledTimeLogs(cltId, jobId, QDate(), type == 22 || type == 23);
    dm.LoadUnbilledExpenses(cltId, jobId, QDate());
    // Zero means nothing was left to bill for that client and job.
    if (dm.InvTimeLogMem.isEmpty() && dm.InvExpensesMem.isEmpty())
        return 0;
    return dm.PostInvoice(type);
}

} // namespace

QString TallLogLineMark(int line)
{
    return QStringLiteral("L%1").arg(line, 3, 10, QLatin1Char('0'));
}

LongNamesInvoices LengthenSampleCompany(TKVAcctDM &kv, int copies, LongText style, bool largestAmount)
{
    db::Database &db = kv.KVAcctDatabase.db();

    // The company itself, as its catalog row holds it.
    Record company;
    // The row carries the current company's ID and only the texts being lengthened.
    company.setValue(QStringLiteral("ID"), kv.CurrentCompany);
    const db::TableDef &catalog = companyCatalogTable();
    company.setValue(QStringLiteral("CoName"), filled(style, kv.CoName, widthOf(catalog, QStringLiteral("CoName"))));
    const QString addr[] = {kv.Addr1, kv.Addr2, kv.Addr3, kv.Addr4, kv.Addr5};
    for (int i = 0; i < 5; ++i) {
        const QString column = QStringLiteral("Addr%1").arg(i + 1);
        // Address lines use keys 1 to 5 and the phone number uses key 6, so in capital style each
        // starts differently.
        company.setValue(column, filled(style, addr[i], widthOf(catalog, column), i + 1));
    }
    company.setValue(QStringLiteral("PhoneNo"), filled(style, kv.PhoneNo + QStringLiteral(" ext. 4455"),
                                                       widthOf(catalog, QStringLiteral("PhoneNo")), 6));
    kv.UpdateCompany(company);

    // Each table is given the same address columns. Any column a table lacks has width 0 and is
    // skipped.
    const QStringList address{"Addr1", "Addr2", "Addr3", "Addr4", "Addr5", "PhoneNo", "FaxNo", "EMailAddr", "WebAddr"};
    lengthenColumns(style, db, QStringLiteral("Clients"), QStringList{"CltName", "CltAbbr", "TaxExemptNo"} + address);
    lengthenColumns(style, db, QStringLiteral("Jobs"),
                    {QStringLiteral("JobName"), QStringLiteral("RequestedBy"), QStringLiteral("AuthorizedBy"),
                     QStringLiteral("CustomerPoNo")});
    lengthenColumns(style, db, QStringLiteral("Employee"), QStringList{"EmpName", "CellNo"} + address);
    lengthenColumns(style, db, QStringLiteral("Vendors"), {QStringLiteral("VenName")});
    lengthenColumns(style, db, QStringLiteral("Contacts"), QStringList{"ContactName"} + address);
    // Descr, AcctName and Abbr are tried on all four tables, and only the ones a table has are
    // filled.
    for (const char *table : {"TaskCode", "ExpCodes", "CltTypes", "BankAcct"})
        lengthenColumns(style, db, QString::fromLatin1(table),
                        {QStringLiteral("Descr"), QStringLiteral("AcctName"), QStringLiteral("Abbr")});
    // Initials of the widest letters, each employee's own.
    if (style == LongText::Words)
        for (const Record &e : db.query(QStringLiteral("SELECT ID FROM Employee")))
            db.exec(QStringLiteral("UPDATE Employee SET Initials = ? WHERE ID = ?"),
                    {QStringLiteral("MW%1").arg(e.id(QStringLiteral("ID")) % 10), e.value(QStringLiteral("ID"))});
    else
        lengthenColumns(style, db, QStringLiteral("Employee"), {QStringLiteral("Initials")});
    // Every description, billed or not, is replaced. Each row's ID is its key.
    for (const char *table : {"TimeLog", "Expenses", "VenExps"})
        for (const Record &r : db.query(QStringLiteral("SELECT ID, Descr FROM %1").arg(QString::fromLatin1(table))))
            db.exec(QStringLiteral("UPDATE %1 SET Descr = ? WHERE ID = ?").arg(QString::fromLatin1(table)),
                    {longDescription(style, r.text(QStringLiteral("Descr")), r.integer(QStringLiteral("ID"))),
                     r.value(QStringLiteral("ID"))});

    // A second currency: clients 3, 5 and 6 are billed in it.
    Record euro;
    const bool words = style == LongText::Words;
    euro.setValue(QStringLiteral("Descr"), filled(style, QStringLiteral("Euros"), 40, 1));
    // In capital style the symbol is five wide letters and the currency symbol is "% " followed by
    // eight, in place of EUR and "% €".
    euro.setValue(QStringLiteral("Symbol"), words ? QStringLiteral("EUR") : filled(style, QString(), 5, 1));
    euro.setValue(QStringLiteral("InvDescr"), filled(style, QStringLiteral("Euros"), 40, 2));
    euro.setValue(QStringLiteral("ExchangeRate"), 1.5);
    euro.setValue(QStringLiteral("CurrencySymbol"),
                  words ? QStringLiteral("% €") : QStringLiteral("% ") + filled(style, QString(), 8, 3));
    const qint64 euroId = db.insert(QStringLiteral("Currency"), euro);
    // The new row's ID becomes the default currency of clients 3, 5 and 6.
    db.exec(QStringLiteral("UPDATE Clients SET DefaultCurrencyId = ? WHERE ID IN (3, 5, 6)"), {euroId});

    // The copies are made before the currency and amount updates below. Those updates select
    // unbilled rows, so they reach the copies as well.
    copyRows(db, QStringLiteral("TimeLog"), QStringLiteral("LogDate"), copies);
    copyRows(db, QStringLiteral("Expenses"), QStringLiteral("ExpDate"), copies);
    copyRows(db, QStringLiteral("VenExps"), QStringLiteral("ExpDate"), copies);
    // Only unbilled logs of clients 3, 5 and 6 are switched to the new currency at 1.5.
    db.exec(QStringLiteral("UPDATE TimeLog SET BillingCurrencyId = ?, BillingExchangeRate = 1.5 "
                           "WHERE CltId IN (3, 5, 6) AND COALESCE(Billed, 0) = 0"),
            {euroId});
    // Amounts into the hundreds of thousands, and tax on client 2's time.
    db.exec(QStringLiteral("UPDATE TimeLog SET AmtBilled = AmtBilled * 40, BillingAmt = BillingAmt * 40, "
                           "RateBilled = RateBilled * 40, BillingRate = BillingRate * 40 "
                           "WHERE COALESCE(Billed, 0) = 0"));
    // Every log of client 2 is taxed, billed or not, on the amounts already multiplied by 40. For
    // example, 1,000.00 gives 82.50, which is stored in both tax columns.
    for (const Record &r : db.query(QStringLiteral("SELECT ID, AmtBilled FROM TimeLog WHERE CltId = 2"))) {
        const Money amount = r.money(QStringLiteral("AmtBilled"));
        const qint64 tax = RoundCurrency(Money::fromDouble(amount.toDouble() * 0.0825)).raw();
        db.exec(QStringLiteral("UPDATE TimeLog SET BillingTaxRate = 8.25, BillingTaxAmt = ?, TaxRateBilled = 8.25, "
                               "TaxAmtBilled = ?, Taxable = 1 WHERE ID = ?"),
                {tax, tax, r.value(QStringLiteral("ID"))});
    }

    // One unbilled log of client 2 taller than a page, its lines numbered
    // "L001" on; and one of client 1 of 99,999,999 hours at 80.00.
    const QVariant tallId = db.scalar(
        QStringLiteral("SELECT min(ID) FROM TimeLog WHERE CltId = 2 AND COALESCE(Billed, 0) = 0"));
    // There are 150 lines, each its mark, a blank, and 40 characters keyed by the line number.
    QStringList tall;
    for (int line = 1; line <= TallLogLines; ++line)
        tall << TallLogLineMark(line) + QLatin1Char(' ') + filled(style, QStringLiteral("reviewed the Westmoreland "
                                                                                        "warehouse accounts"), 40, line);
    // When client 2 has no unbilled log, the ID is null and this update changes nothing.
    db.exec(QStringLiteral("UPDATE TimeLog SET Descr = ? WHERE ID = ?"), {tall.join(QStringLiteral("\r\n")), tallId});
    // 99,999,999 hours × 80 = 7,999,999,920.00, written to both amount columns as raw money.
    if (largestAmount)
        db.exec(QStringLiteral("UPDATE TimeLog SET NoHours = 99999999, NoHoursBilled = 99999999, EmpNoHours = 99999999, "
                               "BillingRate = 80, RateBilled = 80, BillingAmt = ?, AmtBilled = ? WHERE ID = "
                               "(SELECT min(ID) FROM TimeLog WHERE CltId = 1 AND COALESCE(Billed, 0) = 0)"),
                {Money::fromDouble(7999999920.0).raw(), Money::fromDouble(7999999920.0).raw()});

    // The longest invoice title there is, in the language of the labels.
    setLabel(db, 1, QStringLiteral("InvoiceLbl"),
             words ? QStringLiteral("RECHNUNG / LEISTUNGSNACHWEIS NR.") : filled(style, QString(), 32, 1));

    // The company is reopened and its caches reloaded after all the direct writes, so the invoices
    // posted below are built from the changed rows.
    kv.OpenCompany(kv.CurrentCompany);
    kv.LoadCurrencyMem();
    kv.LoadLanguageMem();

    LongNamesInvoices invoices;
    // Layouts 20, 22 and 23 bill clients 1, 4 and 5. Client 1's invoice takes in the log of
    // 99,999,999 hours.
    invoices.standard = post(style, kv, 1, 2, 0);
    invoices.multiProject = post(style, kv, 20, 1, 0);
    invoices.byTaskDate = post(style, kv, 22, 4, 4);
    invoices.byTask = post(style, kv, 23, 5, 5);
    // The switch is turned on only for the second-currency invoice and then restored to its
    // earlier value.
    const bool multi = kv.MultiCurrencyFlag;
    kv.MultiCurrencyFlag = true;
    invoices.otherCurrency = post(style, kv, 1, 6, 0);
    // Client 3 is tried when client 6 has nothing unbilled. Client 5's time has already gone into
    // the layout 23 invoice.
    if (!invoices.otherCurrency)
        invoices.otherCurrency = post(style, kv, 1, 3, 0);
    kv.MultiCurrencyFlag = multi;
    return invoices;
}
