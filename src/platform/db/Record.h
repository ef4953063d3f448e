#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>

// One row: field values by name (case-insensitive), in column order, holding
// the stored form (money as ten-thousandths, dates as ISO text). The typed
// accessors convert; a NULL reads as 0, false, an empty text or a null date.
class Record
{
public:
    Record() = default;
    explicit Record(const QStringList &fieldNames);

    int count() const { return int(m_names.size()); }
    const QStringList &fieldNames() const { return m_names; }
    QString fieldName(int i) const { return m_names.at(i); }
    int indexOf(const QString &name) const;
    bool contains(const QString &name) const { return indexOf(name) >= 0; }

    // Raw stored value; QVariant() for NULL or an unknown name.
    QVariant value(const QString &name) const;
    const QVariant &value(int i) const { return m_values.at(i); }
    bool isNull(const QString &name) const;

    // Sets (appending the field when it is new). Typed values are stored in
    // their database form: Money as qint64, QDate as "yyyy-MM-dd", QTime as
    // "HH:mm:ss", bool as 0/1.
    void setValue(const QString &name, const QVariant &value);
    void setValue(int i, const QVariant &value);
    void setNull(const QString &name) { setValue(name, QVariant()); }

    Money money(const QString &name) const;
    QDate date(const QString &name) const;
    QTime time(const QString &name) const;
    QDateTime timestamp(const QString &name) const;
    bool flag(const QString &name) const;
    QString text(const QString &name) const;
    double real(const QString &name) const;
    qint64 integer(const QString &name) const;
    int id(const QString &name) const { return int(integer(name)); }

    bool operator==(const Record &o) const;
    // Whether two stored values are the same (NULL equals only NULL).
    static bool sameValue(const QVariant &a, const QVariant &b);

private:
    QStringList m_names;
    QHash<QString, int> m_index; // lower-cased name -> position
    QHash<QString, int> m_exact; // name as given -> position: found without lower-casing
    QVector<QVariant> m_values;
};

using RecordSet = QVector<Record>;

namespace db {
// The one conversion from program values to what SQLite stores.
QVariant toStorage(const QVariant &value);
// A value held as a whole number of any width (a bool counts as one).
bool isWholeNumber(const QVariant &value);
QString dateText(const QDate &d);
QDate dateFromText(const QString &s);
// Typed readings of one stored value, as Record's accessors give them.
Money moneyOf(const QVariant &v);
QDate dateOf(const QVariant &v);
QTime timeOf(const QVariant &v);
QDateTime timestampOf(const QVariant &v);
bool flagOf(const QVariant &v);
// The zero date of the engine's day numbers.
inline QDate zeroDate() { return QDate(1899, 12, 30); }
} // namespace db
