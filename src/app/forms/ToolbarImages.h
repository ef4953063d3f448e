#pragma once

#include <QIcon>

// The main window's image list: the pictures of its toolbar buttons and
// outlook-bar items, drawn by the program. 21 and 25 are the two pictures
// of the running timer that the Run Timer button blinks between.
namespace toolbarimages {

enum Image {
    Clients = 0, Projects, Employees, Vendors, Contacts, TimeLogs, WeeklyLogs, EmployeeExpenses,
    VendorExpenses, Invoices, CheckBook, Payroll, ClientHome, UnbilledRecap, EmployeeTime, ClientTime,
    ClientAr, HelpContents, Exit, Timer = 21, TimerBlink = 25, Count = 26
};

QIcon image(int index);

} // namespace toolbarimages
