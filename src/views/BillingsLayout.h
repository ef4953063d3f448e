#pragma once

#include "views/SalesDM.h"

#include <QStringList>
#include <QVector>

// What tells the eight billings windows apart: their caption, the grouping
// they load, their grid columns, the SalesMem fields their rows show, the
// subtotal text of the two-level ones and the title of their printout.
struct TBillingsLayout
{
    TBillingsBy by = TBillingsBy::Client;
    QString caption;
    QString printTitle;
    QStringList headings;  // the name columns: one, or group and detail
    QVector<int> widths;   // grid column widths in pixels, amount column last
    QString groupIdField;  // two-level only: what a run of one group shares
    QString groupNameField;
    QString detailNameField; // two-level only
    QString subtotalText;    // two-level only

    bool twoLevel() const { return !detailNameField.isEmpty(); }
    static TBillingsLayout For(TBillingsBy by);
};
