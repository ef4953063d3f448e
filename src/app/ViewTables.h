#pragma once

#include <QStringList>

// The tables each kind of open view reads its rows from: a write to any of
// them since the view's read makes the view read again where it would
// (ui::ShownFor); a write to another leaves it as it is. Settings and
// currencies are among them: the figures are converted and named by them.
namespace viewtables {

inline QStringList settings()
{
    return {QStringLiteral("Currency"), QStringLiteral("Defaults")};
}

// Time Logs. An invoice's number shown on its logs is given at its posting
// and goes with the void, both of which write the logs themselves.
inline QStringList timeLogs()
{
    return settings() + QStringList{QStringLiteral("TimeLog"), QStringLiteral("Clients"), QStringLiteral("Jobs"),
                                    QStringLiteral("Employee"), QStringLiteral("TaskCode")};
}

// Employee expenses and vendor purchases.
inline QStringList expenses()
{
    return settings() + QStringList{QStringLiteral("Expenses"), QStringLiteral("VenExps"), QStringLiteral("Vendors"),
                                    QStringLiteral("ExpCodes"), QStringLiteral("Clients"), QStringLiteral("Jobs"),
                                    QStringLiteral("Employee"), QStringLiteral("Invoices")};
}

// What clients owe and paid: the A/R views, Client Payments, the Invoices
// view.
inline QStringList receivables()
{
    return settings() + QStringList{QStringLiteral("ArActy"), QStringLiteral("ArOpen"), QStringLiteral("ArPymt"),
                                    QStringLiteral("Invoices"), QStringLiteral("InvDtl"), QStringLiteral("BankAcct"),
                                    QStringLiteral("MiscPay"), QStringLiteral("Clients"), QStringLiteral("Jobs")};
}

// The work done and billed: the recaps, the Billings views, the unbilled
// work worksheet, the client home view.
inline QStringList work()
{
    return settings() + QStringList{QStringLiteral("TimeLog"), QStringLiteral("Expenses"), QStringLiteral("VenExps"),
                                    QStringLiteral("MiscInv"), QStringLiteral("Invoices"), QStringLiteral("InvDtl"),
                                    QStringLiteral("ArOpen"), QStringLiteral("Clients"), QStringLiteral("CltTypes"),
                                    QStringLiteral("Jobs"), QStringLiteral("Employee"), QStringLiteral("TaskCode"),
                                    QStringLiteral("ExpCodes"), QStringLiteral("Vendors")};
}

} // namespace viewtables
