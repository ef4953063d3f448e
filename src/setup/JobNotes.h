#pragma once

#include <QDateTime>
#include <QString>

// The project notes with a date and time stamp added at their end, on a line
// of its own after an empty line; notes of blanks only are replaced by it.
// The stamp ends in two blanks so that typing goes on after it.
QString AddNotesStamp(const QString &notes, const QDateTime &now);
