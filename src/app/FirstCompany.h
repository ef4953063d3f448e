#pragma once

#include <QDate>

class TKVAcctDM;

// Makes the first company of an installation in the company folder of the
// settings: its catalog row, its data folder with every company table and,
// when asked, the sample rows; then opens it with the program's version
// stamped, so that no version update follows. With sample data the Getting
// Started page is switched on for the next start. The views' remembered
// start dates become the first of January of `today`'s year.
// Throws AppError with the step's own message.
void CreateFirstCompany(TKVAcctDM &kvacct, bool sample, const QDate &today = QDate::currentDate());

// What the user is told after the sample rows were loaded.
inline const char *sampleDataAddedMessage()
{
    return "Sample data has been added.\r\n\r\nThe sample data contains dates from 2008";
}
