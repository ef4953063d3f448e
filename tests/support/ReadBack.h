#pragma once

#include <QJsonArray>
#include <QString>

// Exported files read back by Debian's Python, as another program would
// read them: its csv module and openpyxl.
namespace readback {

// Every row of a comma-separated file as Python's csv module reads it.
QJsonArray csvRows(const QString &path);
// Every row of the first sheet of a workbook as openpyxl reads it:
// [type, value] per cell ("s" text, "n" number, "f" formula).
QJsonArray workbookRows(const QString &path);

} // namespace readback
