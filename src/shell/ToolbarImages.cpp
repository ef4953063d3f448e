/*
 * Maps the main window's image indices to resource base names and builds multi-size icons from
 * them. imageName is the single table of names; image asks it for a name and, when there is one,
 * adds a 22, 32, 44 and 64 pixel file, each from its own size folder. programIcon gathers the
 * program's own two icon sizes.
 */
#include "shell/ToolbarImages.h"

namespace toolbarimages {

QString imageName(int index)
{
    // Only the listed enum values have names: 19, 20, 22 to 24, negatives and anything from 26 up
    // fall to the default.
    switch (index) {
    case Clients: return QStringLiteral("clients");
    case Projects: return QStringLiteral("projects");
    case Employees: return QStringLiteral("employees");
    case Vendors: return QStringLiteral("vendors");
    case Contacts: return QStringLiteral("contacts");
    case TimeLogs: return QStringLiteral("time-logs");
    case WeeklyLogs: return QStringLiteral("weekly-logs");
    case EmployeeExpenses: return QStringLiteral("employee-expenses");
    case VendorExpenses: return QStringLiteral("vendor-expenses");
    case Invoices: return QStringLiteral("invoices");
    case CheckBook: return QStringLiteral("client-payments");
    case Payroll: return QStringLiteral("payroll");
    case ClientHome: return QStringLiteral("client-home");
    case UnbilledRecap: return QStringLiteral("unbilled-recap");
    case EmployeeTime: return QStringLiteral("employee-time");
    case ClientTime: return QStringLiteral("client-time");
    case ClientAr: return QStringLiteral("client-ar");
    case HelpContents: return QStringLiteral("help-contents");
    case Exit: return QStringLiteral("exit");
    case Timer: return QStringLiteral("timer");
    case TimerBlink: return QStringLiteral("timer-running");
    // The empty name is what image() checks before adding any file.
    default: return QString();
    }
}

QIcon image(int index)
{
    const QString name = imageName(index);
    QIcon icon;
    if (!name.isEmpty())
        for (int size : {22, 32, 44, 64})
            icon.addFile(QStringLiteral(":/icons/%1/%2.png").arg(size).arg(name), QSize(size, size));
    // An index without a name returns a default-constructed QIcon, which is null.
    return icon;
}

QIcon programIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/app/korvel-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/app/korvel-256.png"), QSize(256, 256));
    return icon;
}

} // namespace toolbarimages
