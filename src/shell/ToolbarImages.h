#pragma once

#include <QIcon>
#include <QString>

// The main window's image list: the pictures of its toolbar buttons and
// outlook-bar items (resources/ui/icons, rendered at 22, 32, 44 and 64
// pixels). 21 and 25 are the two pictures of the running timer that the
// Run Timer button blinks between.
namespace toolbarimages {

enum Image {
    Clients = 0, Projects, Employees, Vendors, Contacts, TimeLogs, WeeklyLogs, EmployeeExpenses,
    VendorExpenses, Invoices, CheckBook, Payroll, ClientHome, UnbilledRecap, EmployeeTime, ClientTime,
    ClientAr, HelpContents, Exit, Timer = 21, TimerBlink = 25, Count = 26
};

// The picture's file name (without size and extension); empty for an index
// the list does not use.
QString imageName(int index);
// Null for an index the list does not use.
QIcon image(int index);

// The program's own icon, for its windows.
QIcon programIcon();

} // namespace toolbarimages
