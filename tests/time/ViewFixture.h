#pragma once

#include "SampleCompany.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "platform/db/Database.h"

#include <QDate>

// The sample company with a few rows of our own, all in March 2031 so that
// none of the sample's rows fall in the views' date range: employee 900
// ("ZA"), vendor 900, two clients both named "Acme" (900, 901), an inactive
// client 902, project 900 "Build" and closed project 901 "Old" of client 900,
// two tasks both named "Design" (900, 901).
struct ViewFixture
{
    TestEnv env;
    TKVAcctDM kv;

    static QDate day(int d) { return QDate(2031, 3, d); }

    ViewFixture()
    {
        installFirstCompany(kv, true);
        db::Database &db = kv.KVAcctDatabase.db();
        db.insert("Employee", rec({{"ID", 900}, {"EmpName", "Zed Able"}, {"Initials", "ZA"}, {"Active", true}}));
        db.insert("Vendors", rec({{"ID", 900}, {"VenName", "Paper Mill"}, {"Active", true}}));
        db.insert("Clients", rec({{"ID", 900}, {"CltName", "Acme"}, {"Active", true}}));
        db.insert("Clients", rec({{"ID", 901}, {"CltName", "Acme"}, {"Active", true}}));
        db.insert("Clients", rec({{"ID", 902}, {"CltName", "Gone Co"}, {"Active", false}}));
        db.insert("Jobs", rec({{"ID", 900}, {"CltID", 900}, {"JobName", "Build"}, {"Closed", false}}));
        db.insert("Jobs", rec({{"ID", 901}, {"CltID", 900}, {"JobName", "Old"}, {"Closed", true}}));
        db.insert("TaskCode", rec({{"ID", 900}, {"Descr", "Design"}}));
        db.insert("TaskCode", rec({{"ID", 901}, {"Descr", "Design"}}));
    }

    static Record rec(std::initializer_list<std::pair<const char *, QVariant>> fields)
    {
        Record r;
        for (const auto &[name, value] : fields)
            r.setValue(QString::fromLatin1(name), value);
        return r;
    }

    // Amounts in ten-thousandths.
    int timeLog(int d, int cltId, int jobId, int taskId, double hours, qint64 amount, const QString &descr,
                bool nonHourly = false, bool billed = false)
    {
        return int(kv.KVAcctDatabase.db().insert(
            "TimeLog", rec({{"EmpId", 900}, {"CltId", cltId}, {"JobId", jobId}, {"TaskId", taskId},
                            {"LogDate", day(d).toString(Qt::ISODate)}, {"Descr", descr}, {"NoHoursBilled", hours},
                            {"AmtBilled", amount}, {"NonHourly", nonHourly}, {"Billed", billed},
                            {"BillingCurrencyId", 1}, {"BillingExchangeRate", 1.0}})));
    }

    int expense(const char *table, const char *party, int d, int cltId, qint64 amount, const QString &descr,
                bool billed = false)
    {
        return int(kv.KVAcctDatabase.db().insert(
            table, rec({{party, 900}, {"CltId", cltId}, {"JobId", 0}, {"ExpDate", day(d).toString(Qt::ISODate)},
                        {"Descr", descr}, {"BillingAmt", amount}, {"AmtBilled", amount}, {"Billed", billed},
                        {"BillingCurrencyId", 1}, {"BillingExchangeRate", 1.0}})));
    }
};
