/*
 * Describes each billings view: window caption, printed title, column headings and widths, and the
 * fields that name groups and details. One-level views have a single heading, widths 260 and 110,
 * and only a group name field. Two-level views add a detail heading and three widths, plus a group
 * id field, a detail name field and a subtotal caption. For returns the layout for a grouping.
 */
#include "views/BillingsLayout.h"

namespace {

TBillingsLayout makeOneLevel(TBillingsBy by, const char *caption, const char *title, const char *heading,
                         const char *nameField)
{
    // One-level layouts leave groupIdField, detailNameField and subtotalText empty.
    TBillingsLayout l;
    l.by = by;
    l.caption = QString::fromLatin1(caption);
    l.printTitle = QString::fromLatin1(title);
    l.headings = {QString::fromLatin1(heading)};
    // Two widths although only one heading is set.
    l.widths = {260, 110};
    l.groupNameField = QString::fromLatin1(nameField);
    return l;
}

TBillingsLayout makeTwoLevel(TBillingsBy by, const char *caption, const char *title, const char *groupHeading,
                         const char *detailHeading, QVector<int> widths, const char *idField, const char *nameField,
                         const char *detailField, const char *subtotal)
{
    TBillingsLayout l;
    l.by = by;
    l.caption = QString::fromLatin1(caption);
    l.printTitle = QString::fromLatin1(title);
    l.headings = {QString::fromLatin1(groupHeading), QString::fromLatin1(detailHeading)};
    // Three widths for two headings: 217/269/110 when client names are the detail, 260/225/110
    // when tasks are.
    l.widths = std::move(widths);
    l.groupIdField = QString::fromLatin1(idField);
    l.groupNameField = QString::fromLatin1(nameField);
    l.detailNameField = QString::fromLatin1(detailField);
    l.subtotalText = QString::fromLatin1(subtotal);
    return l;
}

} // namespace

TBillingsLayout TBillingsLayout::For(TBillingsBy by)
{
    using B = TBillingsBy;
    switch (by) {
    case B::Client:
        return makeOneLevel(by, "Billings by Client", "BILLINGS BY CLIENT", "Client", "CltName");
    case B::ClientType:
        // Client type and task groups both take their name from the Descr field.
        return makeOneLevel(by, "Billings by Client Type", "BILLINGS BY CLIENT TYPE", "Client Type", "Descr");
    case B::Employee:
        return makeOneLevel(by, "Billings by Employee", "BILLINGS BY EMPLOYEE", "Employee", "EmpName");
    case B::Task:
        return makeOneLevel(by, "Billings by Task", "BILLINGS BY TASK", "Task", "Descr");
    case B::ClientTypeClient:
        return makeTwoLevel(by, "Billings by Client Type / Client", "BILLINGS BY CLIENT TYPE / CLIENT", "Client Type",
                            "Client", {217, 269, 110}, "CltTypeId", "Descr", "CltName", "TOTAL CLIENT TYPE BILLINGS:");
    case B::ClientTask:
        return makeTwoLevel(by, "Billings by Client / Task", "BILLINGS BY CLIENT / TASK", "Client", "Task",
                            {260, 225, 110}, "CltId", "CltName", "Descr", "TOTAL CLIENT BILLINGS:");
    case B::EmployeeClient:
        return makeTwoLevel(by, "Billings by Employee / Client", "BILLINGS BY EMPLOYEE / CLIENT", "Employee", "Client",
                            {217, 269, 110}, "EmpId", "EmpName", "CltName", "TOTAL EMPLOYEE BILLINGS:");
    case B::EmployeeTask:
        return makeTwoLevel(by, "Billings by Employee / Task", "BILLINGS BY EMPLOYEE / TASK", "Employee", "Task",
                            {260, 225, 110}, "EmpId", "EmpName", "Descr", "TOTAL EMPLOYEE BILLINGS:");
    }
    // Reached only for a value outside the listed cases; it gives an empty layout with no headings
    // or widths.
    return {};
}
