#pragma once

#include "billing/BillingContext.h"

#include <QHash>
#include <QString>

namespace db { class Database; class FolderDatabase; }
class TKVAcctDM;

// What the receivables screens, reports and statements read of the open
// company: its database, the billing context (currencies and the
// multi-currency switch), the heading texts of a statement and the
// company's own invoice label texts.
struct ArContext
{
    db::FolderDatabase *companyDb = nullptr;
    BillingContext billing;
    QString coName;
    QString addr[5];
    QString phoneNo;
    QString dataFolder;
    bool logoShrink = false; // the logo fitted into its box ("Shrink / Stretch to Fit")
    QHash<int, QString> labels; // LabelId -> the company's caption

    db::Database &db() const;
    // The company's caption of a label, else `fallback`.
    QString labelText(int labelId, const QString &fallback) const;
    // The local currency's name, when it is in the currency table.
    bool localCurrencyDescr(QString *descr) const;

    static ArContext fromKVAcct(TKVAcctDM &kvacct);
    // The company's tables only (no catalog row: names and address stay empty).
    static ArContext fromCompany(db::FolderDatabase &companyDb);
};
