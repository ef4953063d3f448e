#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <utility>

namespace db { class Database; }

// A view of years of time logs reads them a stretch of days at a time, one
// statement each, so that a reader breathing between them (the windows
// painting) is never held by one statement over the whole range: a month's
// work of a large company is read in a few hundredths of a second.
constexpr int TimeLogDaysPerRead = 31;

// The stretches of `days` days, in order, that cover the days of From..Thru
// (both included) from its first day with a time log to its last (the
// dates' index gives both at once), so that a range of centuries reads only
// the years with work. An invalid date stands for the zero date, as in the
// views' criteria. Empty when no time log is in the range.
QVector<std::pair<QDate, QDate>> TimeLogStretches(db::Database &db, QDate from, QDate thru,
                                                  int days = TimeLogDaysPerRead);

// One level of a group summed stretch by stretch (a client, an employee, a
// task): its name and id as read, NULL where the join found no name or no
// id was given. Such groups are put back in the order their statements give
// them: by name, NULL before every text and the texts in the program's one
// order, then by id, NULL first.
struct GroupLevel
{
    QString name;
    qint64 id = 0;
    bool nullName = false;
    bool nullId = false;
};
// <0, 0 or >0.
int compareGroupLevels(const GroupLevel &a, const GroupLevel &b);
