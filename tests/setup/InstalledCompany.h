/*
 * Sets up a TestEnv folder with its first company installed into a TKVAcctDM, sample data
 * optional. It also gives database shortcuts and "title: text" strings for the messages that were
 * shown.
 */
#pragma once

#include "SampleCompany.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"

#include <QDialog>

// A program folder with its first company open, as the screens find it.
struct InstalledCompany
{
    TestEnv env;
    TKVAcctDM kv;
    // Members are built in declaration order, so env exists before kv is installed.
    explicit InstalledCompany(bool sample = false) { installFirstCompany(kv, sample); }

    db::Database &db() { return kv.KVAcctDatabase.db(); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }
};

inline QString said(const ui::MessageShown &m)
{
    return m.title + ": " + m.text;
}

inline QStringList allSaid(const ui::ScriptedMessages &box)
{
    QStringList out;
    for (const ui::MessageShown &m : box.shown())
        out << said(m);
    return out;
}
