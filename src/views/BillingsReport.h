#pragma once

#include "platform/core/Money.h"
#include "platform/db/MemTable.h"
#include "views/BillingsLayout.h"

#include <QDate>
#include <QStringList>
#include <QVector>
#include <memory>

class TPrintObject;
class TPrintHelper;

// Lays the rows of a billings load out as a portrait report on the print
// engine: a list of groups and a grand total, or, for the two-level
// groupings, each group's name beside its first detail line, a subtotal
// under each group and a grand total. It reads the rows as they are and
// reloads nothing. The caller then ends the report (the preview).
class TBillingsReport
{
public:
    TBillingsReport(TPrintObject &prn, TBillingsLayout layout, QString fontName = QStringLiteral("Arial"));
    ~TBillingsReport();

    void Build(const db::MemTable &salesMem, QDate from, QDate thru, const QString &coName);

private:
    void pageTopWhenDue(int lines = 1);
    // Column 1, 2, ... each on as many lines as it has, the amount on the
    // first; the current line is the one after them.
    void writeLines(const QVector<QStringList> &columns, int amountCol, Money amount);
    void pageTop();
    void subtotal();
    void total();

    TPrintObject &m_prn;
    TBillingsLayout m_layout;
    QString m_font;
    std::unique_ptr<TPrintHelper> m_ph;
    QString m_rangeText;
    int m_amountCol = 2;
    int m_lastHeadingCol = 2;
    int m_rangeCol = 3;
    bool m_firstPage = true;
    bool m_groupDue = false;
    Money m_total;
    Money m_subtotal;
};
