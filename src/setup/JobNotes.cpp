/*
 * Appends a date-and-time stamp to notes, or returns the stamp alone when the notes are blank.
 */
#include "setup/JobNotes.h"

#include "platform/core/DateEntry.h"

#include <QLocale>

QString AddNotesStamp(const QString &notes, const QDateTime &now, const QString &lineBreak)
{
    const QLocale c = QLocale::c();
    // The time uses the C locale, so its digits ignore regional settings.
    const QString stamp = dateentry::toText(now.date(), QStringLiteral("dd-MMM-yyyy ddd")) + QLatin1Char(' ')
        + c.toString(now.time(), QStringLiteral("HH:mm:ss")) + QStringLiteral("  ");
    if (notes.trimmed().isEmpty())
        return stamp;
    return notes + lineBreak + lineBreak + stamp;
}
