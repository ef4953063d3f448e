/*
 * Builds the field lists the time data module works with. The TimeLog table's columns come from
 * the company schema and get display formats and edit masks. Three in-memory lists are declared
 * directly: a header of selection choices, a detail row with up to five start/stop pairs and their
 * durations and hours, and a row of a time-log view with names, billing figures and invoice data.
 * makeFields fills all four lists. DataModuleCreate then changes date masks on two of them through
 * findField, so it relies on makeFields having run first.
 */
#include "time/TimeDM.h"

#include "platform/core/Formats.h"
#include "app/schema/CompanySchema.h"

namespace {

using db::ColType;

// Display format shared by every date field built here: the table's LogDate, the header's FromDate
// and ThruDate, and the view row's LogDate.
const QString kDate = QStringLiteral("dd-mmm-yyyy");
// Edit mask given to every time field that can be typed into: the table's StartTime and EndTime
// and the five detail pairs. The view row's times get no mask.
const QString kTimeMask = QStringLiteral("00:00;1;_");

// Name of the p-th member of a repeated group. Pair 1 keeps the bare name and later pairs append
// their number, so pair 1 gives "StartTime" and pair 3 gives "StartTime3". Pair 0 or below also
// gives the bare name.
QString numbered(const char *base, int pair)
{
    return pair <= 1 ? QString::fromLatin1(base) : QString::fromLatin1(base) + QString::number(pair);
}

// Sets a named field's display format and edit mask in place. Leaving out the mask clears any mask
// the field had. The name must be in the list, because findField's result is dereferenced
// directly.
void format(FieldList &fields, const char *name, const QString &pattern, const QString &editMask = QString())
{
    FieldInfo *f = findField(fields, QString::fromLatin1(name));
    f->format = pattern;
    f->editMask = editMask;
}

} // namespace

void TTimeDM::makeFields()
{
    // Starts from the columns of the schema's TimeLog table. The calls below change named entries
    // in place, so each name they use has to be one of those columns.
    TimeLogTblFields = tableFields(companySchema().require(QStringLiteral("TimeLog")), {QStringLiteral("OriginalID")});
    format(TimeLogTblFields, "LogDate", kDate);
    // Start and end times show seconds, yet are typed through the shared hours-and-minutes mask.
    format(TimeLogTblFields, "StartTime", QStringLiteral("hh:nn:ss"), kTimeMask);
    format(TimeLogTblFields, "EndTime", QStringLiteral("hh:nn:ss"), kTimeMask);
    // Duration shows as a whole number with no thousands grouping; the two amounts below group
    // thousands and show two decimals.
    format(TimeLogTblFields, "Duration", QStringLiteral("###0"));
    // Hours use HoursMask, the same pattern as the detail list's hour fields below, so both lists
    // show hours alike.
    format(TimeLogTblFields, "NoHours", HoursMask());
    format(TimeLogTblFields, "EmpNoHours", HoursMask());
    format(TimeLogTblFields, "BillingRate", RateMask());
    format(TimeLogTblFields, "EmpRate", RateMask());
    format(TimeLogTblFields, "BillingAmt", QStringLiteral("###,##0.00"));
    format(TimeLogTblFields, "EmpAmt", QStringLiteral("###,##0.00"));
    format(TimeLogTblFields, "BillingTaxRate", RateMask());
    // The tax amount's pattern has no thousands separator, unlike BillingAmt and EmpAmt.
    format(TimeLogTblFields, "BillingTaxAmt", QStringLiteral("#####0.00"));

    // Header of a time-log selection: the ids chosen, the date range, the sort order both as a
    // number and as text, and three on/off switches.
    TimeHdrMemFields = {plainField(QStringLiteral("EmpId"), ColType::Integer),
                        plainField(QStringLiteral("CltId"), ColType::Integer),
                        plainField(QStringLiteral("JobId"), ColType::Integer),
                        plainField(QStringLiteral("FromDate"), ColType::Date, 0, kDate),
                        plainField(QStringLiteral("ThruDate"), ColType::Date, 0, kDate),
                        plainField(QStringLiteral("SortBy"), ColType::Integer),
                        plainField(QStringLiteral("SortByStr"), ColType::Char, 100),
                        plainField(QStringLiteral("UnbilledOnly"), ColType::Boolean),
                        plainField(QStringLiteral("BilledOnly"), ColType::Boolean),
                        plainField(QStringLiteral("IgnoreDates"), ColType::Boolean)};

    // Detail of one entry: its ids and description, plus the hours twice, as typed text of at most
    // five characters and as a number. The repeated groups are appended below in a fixed order.
    TimeDtlMemFields = {plainField(QStringLiteral("EmpID"), ColType::Integer),
                        plainField(QStringLiteral("CltID"), ColType::Integer),
                        plainField(QStringLiteral("JobID"), ColType::Integer),
                        plainField(QStringLiteral("TaskId"), ColType::Integer),
                        plainField(QStringLiteral("Descr"), ColType::Char, 4096),
                        plainField(QStringLiteral("NoHoursStr"), ColType::Char, 5),
                        plainField(QStringLiteral("NoHours"), ColType::Float, 0, HoursMask())};
    // Five start/end pairs, interleaved: StartTime, EndTime, StartTime2, EndTime2 and so on up to
    // EndTime5. Each shows hours and minutes, and the typing mask is set on the copy before it is
    // appended.
    for (int p = 1; p <= 5; ++p) {
        for (const char *base : {"StartTime", "EndTime"}) {
            FieldInfo f = plainField(numbered(base, p), ColType::Time, 0, QStringLiteral("hh:nn"));
            f.editMask = kTimeMask;
            TimeDtlMemFields << f;
        }
    }
    // Five durations, Duration through Duration5, with a display format but no typing mask.
    for (int p = 1; p <= 5; ++p)
        TimeDtlMemFields << plainField(numbered("Duration", p), ColType::Time, 0, QStringLiteral("hh:nn"));
    // Starts at 2 because pair 1 would be named plain "NoHours", which is already in the list
    // above; starting at 1 would add that field twice.
    for (int p = 2; p <= 5; ++p)
        TimeDtlMemFields << plainField(numbered("NoHours", p), ColType::Float, 0, HoursMask());
    // The totals close the detail list: total hours as a number and the total duration as text of
    // up to ten characters.
    TimeDtlMemFields << plainField(QStringLiteral("TotalHours"), ColType::Float, 0, HoursMask())
                     << plainField(QStringLiteral("TotalDuration"), ColType::Char, 10);

    // Looked up again because three billing columns of the view row copy their definitions from
    // the table instead of declaring a type here.
    const db::TableDef &timeLog = companySchema().require(QStringLiteral("TimeLog"));
    // One row of a time-log view: the log's ids with the names shown for them, billing figures as
    // stored and as converted, and the billed and invoice state.
    TimeMemFields = {plainField(QStringLiteral("Id"), ColType::Integer),
                     plainField(QStringLiteral("LogDate"), ColType::Date, 0, kDate),
                     plainField(QStringLiteral("CltId"), ColType::Integer),
                     plainField(QStringLiteral("CltName"), ColType::Char, 40),
                     plainField(QStringLiteral("JobId"), ColType::Integer),
                     plainField(QStringLiteral("JobName"), ColType::Char, 100),
                     plainField(QStringLiteral("EmpId"), ColType::Integer),
                     plainField(QStringLiteral("EmpName"), ColType::Char, 40),
                     plainField(QStringLiteral("Initials"), ColType::Char, 3),
                     plainField(QStringLiteral("TaskId"), ColType::Integer),
                     plainField(QStringLiteral("TaskDescr"), ColType::Char, 25),
                     plainField(QStringLiteral("Descr"), ColType::Memo),
                     columnField(timeLog, QStringLiteral("NoHoursBilled")),
                     columnField(timeLog, QStringLiteral("RateBilled")),
                     columnField(timeLog, QStringLiteral("AmtBilled")),
                     plainField(QStringLiteral("NonHourly"), ColType::Boolean),
                     plainField(QStringLiteral("Billed"), ColType::Boolean),
                     plainField(QStringLiteral("CvtAmtBilled"), ColType::Money),
                     plainField(QStringLiteral("CvtRateBilled"), ColType::Float),
                     plainField(QStringLiteral("CurrencySymbol"), ColType::Char, 10),
                     plainField(QStringLiteral("AmtBilledStr"), ColType::Char),
                     plainField(QStringLiteral("InvId"), ColType::Integer),
                     plainField(QStringLiteral("InvNo"), ColType::Integer)};
    // Five start/end pairs, interleaved as in the detail list, but with no display format or mask.
    for (int p = 1; p <= 5; ++p)
        TimeMemFields << plainField(numbered("StartTime", p), ColType::Time)
                      << plainField(numbered("EndTime", p), ColType::Time);
    // Then five text fields of up to 30 characters, numbered like the pairs.
    for (int p = 1; p <= 5; ++p)
        TimeMemFields << plainField(numbered("StartEndDescr", p), ColType::Char, 30);
}

void TTimeDM::DataModuleCreate()
{
    // The mask the date fields were designed with; the regional format
    // decides where the year goes.
    const QString designMask = QStringLiteral("!99/99/00;1;_");
    // When m_ctx.dateMask is off, the mask is empty, and storing it below wipes any mask these
    // fields had.
    const QString mask = m_ctx.dateMask ? DateEditMask(designMask) : QString();
    // Only these three date fields change; the view row's LogDate is left as makeFields built it.
    findField(TimeLogTblFields, QStringLiteral("LogDate"))->editMask = mask;
    findField(TimeHdrMemFields, QStringLiteral("FromDate"))->editMask = mask;
    findField(TimeHdrMemFields, QStringLiteral("ThruDate"))->editMask = mask;
}
