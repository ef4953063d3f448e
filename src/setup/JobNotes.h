#pragma once

#include <QDateTime>
#include <QString>

// Notes or comments with a date and time stamp added at their end, on a line
// of its own after an empty line; text of blanks only is replaced by it.
// The stamp ends in two blanks so that typing goes on after it. Project notes
// break lines with "\n"; the client and contact comments keep "\r\n".
QString AddNotesStamp(const QString &notes, const QDateTime &now, const QString &lineBreak = QStringLiteral("\n"));
