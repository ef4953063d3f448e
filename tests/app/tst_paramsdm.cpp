/*
 * Checks TParamsDM. Under a given short date format and with the mask switch on or off, the three
 * date parameters must get the expected edit mask, and ParamsMem must list its six fields in
 * order. In a company database created from nothing, the client and vendor lookups are read in,
 * and a selected client record keeps its ID and name.
 */
#include "TestEnv.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/ParamsDM.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/FolderDatabase.h"

#include <QtTest>

class TestParamsDM : public QObject
{
    Q_OBJECT
private slots:
    void dateMasks_data();
    void dateMasks();
    void lookupListsInNameOrder();
};

void TestParamsDM::dateMasks_data()
{
    QTest::addColumn<bool>("dateMask");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("expected");
    // d/M/yyyy puts the day first, giving "!99/99/0000;1;_". With yy.MM.dd the year comes first,
    // widened to four places, giving "!0000/99/99;1;_".
    QTest::newRow("mask on, d/M/yyyy") << true << "d/M/yyyy" << "!99/99/0000;1;_";
    QTest::newRow("mask on, yy.MM.dd") << true << "yy.MM.dd" << "!0000/99/99;1;_";
    // The designed mask's order, its year widened to four places.
    QTest::newRow("mask on, no day letter keeps the designed order") << true << "MM/yyyy" << "!99/99/0000;1;_";
    QTest::newRow("mask off: typed freely") << false << "d/M/yyyy" << "";
}

void TestParamsDM::dateMasks()
{
    QFETCH(bool, dateMask);
    QFETCH(QString, shortDate);
    QFETCH(QString, expected);
    RegionalSettings rs;
    rs.shortDateFormat = shortDate;
    // rs is installed through scoped before TParamsDM is built, so the masks are derived from this
    // row's shortDateFormat.
    ScopedRegionalSettings scoped(rs);

    db::FolderDatabase company(datafiles::companyDataFileName());
    TParamsDM params(company, dateMask);
    for (const char *f : {"FromDate", "ThruDate", "CutoffDate"})
        QCOMPARE(params.editMask(f), expected);
    // A field that is not a date gets an empty mask.
    QCOMPARE(params.editMask("CltId"), QString());
    QCOMPARE(params.ParamsMem.fieldNames(),
             QStringList({"FromDate", "ThruDate", "CutoffDate", "CltId", "JobId", "BankId"}));
}

void TestParamsDM::lookupListsInNameOrder()
{
    TestEnv env;
    db::FolderDatabase company(datafiles::companyDataFileName());
    company.createInFolder(env.home());
    TCreateDM(company).CreateAllTables();
    db::Database &d = company.db();
    // The IDs run opposite to the names, so finding Acme Print with ID 2 in row 0 shows the
    // clients were sorted by name rather than by ID.
    d.exec("INSERT INTO Clients (ID, CltName) VALUES (1, 'Zenith Tools'), (2, 'Acme Print')");
    d.exec("INSERT INTO Vendors (ID, VenName) VALUES (1, 'Paper Mill'), (2, 'Office Depot')");

    TParamsDM params(company, false);
    params.OpenClients();
    params.OpenVendors();
    QCOMPARE(params.ClientsTbl.size(), 2);
    QCOMPARE(params.ClientsTbl[0].text("CltName"), QString("Acme Print"));
    QCOMPARE(params.ClientsTbl[0].id("ID"), 2);
    QCOMPARE(params.VendorsTbl[0].text("VenName"), QString("Paper Mill"));

    // selClient builds a record whose CltId and CltName fields are read back below.
    params.SelClientsMem.append(TParamsDM::selClient(2, "Acme Print"));
    QCOMPARE(params.SelClientsMem[0].id("CltId"), 2);
    QCOMPARE(params.SelClientsMem[0].text("CltName"), QString("Acme Print"));
}

QTEST_GUILESS_MAIN(TestParamsDM)
#include "tst_paramsdm.moc"
