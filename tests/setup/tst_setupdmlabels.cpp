/*
 * Tests how TSetupDM loads, edits and saves invoice label sets kept in the company's Language
 * table and the language templates kept in the catalog's LanTempl table. A template read fills
 * LanTemplateMem with the fixed label names, and installs the template only where the catalog has
 * no template rows at all. A label set read fills LanguageMem from the stored rows, adds fixed
 * labels the set lacks, and takes a template's captions when nothing is stored. A save writes
 * captions back and is followed by one label reload counted in labelReloads, while unreadable,
 * locked or changed tables throw DbError and keep their rows.
 */
#include "SetupTestCompany.h"
#include "app/CreateDM.h"
#include "app/KVAcctDM.h"
#include "platform/core/Errors.h"
#include "platform/db/RecordLock.h"

#include <QtTest>

namespace {

// Caption of the row with this label ID, or (none) where locate finds no row and gives -1.
QString caption(const db::MemTable &set, int labelId)
{
    const int row = set.locate({"LabelId"}, {labelId});
    return row < 0 ? QString("(none)") : set.at(row).text("Caption");
}

void setCaption(db::MemTable &set, int labelId, const QString &text)
{
    set.setValue(set.locate({"LabelId"}, {labelId}), "Caption", text);
}

} // namespace

class TestSetupDMLabels : public QObject
{
    Q_OBJECT
private slots:
    void templateTakesTheFixedNamesAndKeepsItsCaptions();
    void templateIsInstalledOnlyWhereNothingIsLost_data();
    void templateIsInstalledOnlyWhereNothingIsLost();
    void templateSaveWritesBackItsRows();
    void labelSetLoadChangeSaveReload();
    void missingLabelTableIsCreatedAndFilledOnSave();
    void labelSetKeepsStoredNamesAndAddsMissingRows();
    void unreadableLabelTablesAreReportedAndKept_data();
    void unreadableLabelTablesAreReportedAndKept();
    void lockedOrChangedLabelTableIsReportedAndKept_data();
    void lockedOrChangedLabelTableIsReportedAndKept();
    void throughTheStartUpModule();
};

void TestSetupDMLabels::templateTakesTheFixedNamesAndKeepsItsCaptions()
{
    SetupTestCompany c;
    c.installTemplate();
    // The catalog's language name is changed, yet the loaded rows say German: the fixed names
    // replace the template's, while its caption is kept.
    c.catalog.db().exec("UPDATE LanTempl SET Language = 'Deutsch' WHERE LanguageId = 3");
    auto dm = c.dm();
    dm->LoadLanguageTemplate(3);
    QCOMPARE(dm->LanTemplateMem.count(), 2);
    const db::Row label2 = dm->LanTemplateMem.at(1);
    QCOMPARE(label2.text("Caption"), "Rechnungsnr.:");
    QCOMPARE(label2.text("Language"), "German");
    QCOMPARE(label2.text("Label"), "InvoiceNoLbl");
    QCOMPARE(label2.text("LabelDescr"), "Invoice No.:");

    // Label 22 is no fixed label: it stays as the template has it.
    dm->LoadLanguageTemplate(1);
    QCOMPARE(dm->LanTemplateMem.count(), 3);
    QCOMPARE(dm->LanTemplateMem.at(2).text("Label"), "Spare");

    // The editors offer the texts as wide as the template table keeps them.
    for (const char *text : {"Language", "LabelDescr", "Label", "Caption"})
        QCOMPARE(findField(TSetupDM::LanTemplateMemFields(), text)->width, 32);
    QCOMPARE(findField(TSetupDM::LanTemplateMemFields(), "LabelDescr")->displayLabel(), "English Description");
    QCOMPARE(findField(TSetupDM::PhonesMemFields(), "PhoneNo")->width, 40);
}

void TestSetupDMLabels::templateIsInstalledOnlyWhereNothingIsLost_data()
{
    QTest::addColumn<QString>("catalogState");
    QTest::addColumn<int>("installs");
    QTest::newRow("no template table") << "missing" << 1;
    QTest::newRow("a template table without rows") << "empty" << 1;
    QTest::newRow("templates, none for this language") << "other language" << 0;
    QTest::newRow("templates present") << "present" << 0;
}

void TestSetupDMLabels::templateIsInstalledOnlyWhereNothingIsLost()
{
    QFETCH(QString, catalogState);
    QFETCH(int, installs);

    SetupTestCompany c;
    if (catalogState == "empty")
        c.createTemplateTable();
    if (catalogState == "other language" || catalogState == "present") {
        c.installTemplate();
        // Our own install is not counted, so only installs made by LoadLanguageTemplate show.
        c.templateInstalls = 0;
        // A caption of ours that a reinstall would overwrite.
        c.catalog.db().exec("UPDATE LanTempl SET Caption = 'Mine' WHERE LabelId = 1");
        // Templates of other languages still count as present, so nothing is installed and Mine
        // survives.
        if (catalogState == "other language")
            c.catalog.db().exec("DELETE FROM LanTempl WHERE LanguageId = 3");
    }
    auto dm = c.dm();
    dm->LoadLanguageTemplate(3);
    QCOMPARE(c.templateInstalls, installs);
    if (installs == 0)
        QCOMPARE(c.catalog.db().scalar("SELECT Caption FROM LanTempl WHERE LanguageId = 1 AND LabelId = 1").toString(),
                 "Mine");
}

void TestSetupDMLabels::templateSaveWritesBackItsRows()
{
    SetupTestCompany c;
    c.installTemplate();
    auto dm = c.dm();
    dm->LoadLanguageTemplate(3);
    // 40 characters are stored as 32, the template column width.
    setCaption(dm->LanTemplateMem, 1, QString(40, 'R'));
    // A row that is no longer stored is skipped, never added.
    Record gone = dm->LanTemplateMem.newRecord();
    gone.setValue("ID", 99);
    gone.setValue("LabelId", 5);
    dm->LanTemplateMem.append(gone);
    dm->SaveLanguageTemplate();

    const RecordSet stored = c.catalog.db().query("SELECT * FROM LanTempl WHERE LanguageId = 3 ORDER BY LabelId");
    // Still two rows for language 3: the appended ID 99 added none.
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).text("Caption"), QString(32, 'R'));
    QCOMPARE(stored.at(1).text("Label"), "InvoiceNoLbl");
    QCOMPARE(stored.at(1).text("Language"), "German");
    // Saved again after another change: what we wrote is ours to change.
    setCaption(dm->LanTemplateMem, 2, "Nr.:");
    dm->SaveLanguageTemplate();
    QCOMPARE(c.catalog.db().scalar("SELECT Caption FROM LanTempl WHERE LanguageId = 3 AND LabelId = 2").toString(),
             "Nr.:");
}

void TestSetupDMLabels::labelSetLoadChangeSaveReload()
{
    SetupTestCompany c;
    {
        // This first module is destroyed at the end of the block, before a second one reads what
        // it saved.
        auto dm = c.dm();
        dm->LoadInvoiceLabels(1);
        QCOMPARE(dm->LanguageMem.count(), 4); // labels 1, 2, 22 and the added 23
        QCOMPARE(caption(dm->LanguageMem, 23), "Non Hourly Item");
        setCaption(dm->LanguageMem, 2, "Bill No.:");
        dm->SaveInvoiceLabels();
        QCOMPARE(c.labelReloads, 1);
    }
    auto dm = c.dm();
    // Asking for language 3 still gives the stored set, with its saved caption and English names.
    dm->LoadInvoiceLabels(3);
    QCOMPARE(caption(dm->LanguageMem, 2), "Bill No.:");
    QCOMPARE(caption(dm->LanguageMem, 1), "INVOICE");
    QCOMPARE(dm->LanguageMem.count(), 4);
    QCOMPARE(c.count("SELECT COUNT(*) FROM Language"), qint64(4));
    QCOMPARE(dm->LanguageMem.at(3).text("Label"), "NonHourlyLbl");
    QCOMPARE(dm->LanguageMem.at(3).text("Language"), "English");

    // A new language for the set: every caption from that template.
    dm->LoadLanguageTemplate(3);
    // The template's captions and language replace the set's; once saved, label 2 reads the German
    // caption.
    dm->CopyTemplateToInvoiceLabels();
    dm->SaveInvoiceLabels();
    QCOMPARE(c.db().scalar("SELECT Caption FROM Language WHERE LabelId = 2").toString(), "Rechnungsnr.:");
    QCOMPARE(c.db().scalar("SELECT Language FROM Language WHERE LabelId = 1").toString(), "German");
}

void TestSetupDMLabels::missingLabelTableIsCreatedAndFilledOnSave()
{
    SetupTestCompany c;
    c.db().exec("DROP TABLE Language");
    auto dm = c.dm();
    // Loading creates the dropped table empty and fills the set from template 3.
    dm->LoadInvoiceLabels(3);
    QVERIFY(c.db().tableExists("Language"));
    QCOMPARE(c.count("SELECT COUNT(*) FROM Language"), qint64(0));
    QCOMPARE(caption(dm->LanguageMem, 2), "Rechnungsnr.:");
    // A template without label 23 still gives a set with it, in the set's
    // language.
    QCOMPARE(caption(dm->LanguageMem, 23), "Nicht stundenbasierter Posten");
    QCOMPARE(dm->LanguageMem.at(2).integer("LanguageId"), 3);

    // The save writes the two template labels and the added 23: three rows.
    dm->SaveInvoiceLabels();
    QCOMPARE(c.count("SELECT COUNT(*) FROM Language"), qint64(3));
}

void TestSetupDMLabels::labelSetKeepsStoredNamesAndAddsMissingRows()
{
    SetupTestCompany c;
    c.db().exec("INSERT INTO Language (LanguageId, Language, LabelId, Label, LabelDescr, Caption, MaxWidth) "
                "VALUES (1, 'English', 1, 'OldName', 'Old text', 'INVOICE', 7)");
    auto dm = c.dm();
    // The stored label 1 plus the added 23 make two rows.
    dm->LoadInvoiceLabels(1);
    QCOMPARE(dm->LanguageMem.count(), 2);
    // A changed Label is not written back: the stored name, description and MaxWidth stay, and
    // only the caption changes.
    dm->LanguageMem.setValue(0, "Label", "Other");
    setCaption(dm->LanguageMem, 1, "FACTURE");
    dm->SaveInvoiceLabels();

    const Record first = *c.db().queryOne("SELECT * FROM Language WHERE LabelId = 1");
    QCOMPARE(first.text("Label"), "OldName");
    QCOMPARE(first.text("LabelDescr"), "Old text");
    QCOMPARE(first.text("Caption"), "FACTURE");
    QCOMPARE(first.integer("MaxWidth"), 7);
    const Record added = *c.db().queryOne("SELECT * FROM Language WHERE LabelId = 23");
    QCOMPARE(added.text("Label"), "NonHourlyLbl");
    QCOMPARE(added.text("Caption"), "Non Hourly Item");
}

// A label table that exists but cannot be read is an error for the user;
// it is never dropped and filled again from a template.
void TestSetupDMLabels::unreadableLabelTablesAreReportedAndKept_data()
{
    QTest::addColumn<bool>("templates");
    QTest::newRow("the company's labels") << false;
    QTest::newRow("the templates") << true;
}

void TestSetupDMLabels::unreadableLabelTablesAreReportedAndKept()
{
    QFETCH(bool, templates);

    SetupTestCompany c;
    c.installTemplate();
    // Reset so that an install during the failed load would show.
    c.templateInstalls = 0;
    db::Database &d = templates ? c.catalog.db() : c.db();
    const QString table = templates ? "LanTempl" : "Language";
    // The table is replaced by one without the label columns, holding two rows that must survive.
    d.execScript("DROP TABLE " + table + "; CREATE TABLE " + table
                 + " (ID INTEGER PRIMARY KEY, LanguageId INTEGER, Caption TEXT); "
                   "INSERT INTO " + table + " (ID, LanguageId, Caption) VALUES (1, 1, 'kept'), (2, 3, 'kept')");

    auto dm = c.dm();
    QVERIFY_THROWS_EXCEPTION(DbError, templates ? dm->LoadLanguageTemplate(3) : dm->LoadInvoiceLabels(1));
    QCOMPARE(c.templateInstalls, 0);
    QCOMPARE(d.scalar("SELECT COUNT(*) FROM " + table + " WHERE Caption = 'kept'").toInt(), 2);
}

void TestSetupDMLabels::lockedOrChangedLabelTableIsReportedAndKept_data()
{
    QTest::addColumn<bool>("templates");
    QTest::addColumn<QString>("other");
    QTest::newRow("labels: a row held by another editor") << false << "row lock";
    QTest::newRow("labels: the table held by another user") << false << "table lock";
    QTest::newRow("labels: changed by another user") << false << "change";
    QTest::newRow("labels: another user's transaction") << false << "transaction";
    QTest::newRow("templates: the table held by another user") << true << "table lock";
    QTest::newRow("templates: changed by another user") << true << "change";
}

void TestSetupDMLabels::lockedOrChangedLabelTableIsReportedAndKept()
{
    QFETCH(bool, templates);
    QFETCH(QString, other);

    SetupTestCompany c;
    c.installTemplate();
    {
        // A first module saves a label set, so Language has rows for the other user to hold; that
        // save makes labelReloads 1.
        auto first = c.dm();
        first->LoadInvoiceLabels(1);
        first->SaveInvoiceLabels();
    }
    db::FolderDatabase &folder = templates ? c.catalog : c.company;
    const QString table = templates ? "LanTempl" : "Language";
    auto dm = c.dm();
    templates ? dm->LoadLanguageTemplate(1) : dm->LoadInvoiceLabels(1);
    db::MemTable &set = templates ? dm->LanTemplateMem : dm->LanguageMem;
    for (int i = 0; i < set.count(); ++i)
        set.setValue(i, "Caption", "Ours");

    // A separate connection to the same file acts as the other user.
    auto theirs = testengine::openDatabase(folder.db().fileName(), SetupTestCompany::quickSession());
    // The first row of label 1 is the one locked or changed.
    const qint64 label1 = theirs->scalar("SELECT ID FROM " + table + " WHERE LabelId = 1 ORDER BY ID LIMIT 1").toLongLong();
    db::RecordLock lock;
    std::unique_ptr<db::Transaction> tx;
    if (other == "row lock")
        lock = db::RecordLock::row(*theirs, table, label1);
    else if (other == "table lock")
        lock = db::RecordLock::table(*theirs, table);
    else if (other == "change")
        theirs->exec("UPDATE " + table + " SET Caption = 'Theirs' WHERE ID = ?", {label1});
    else
        tx = std::make_unique<db::Transaction>(*theirs);
    // Taken after the other user's action; the failed save must leave the table exactly so.
    const RecordSet before = theirs->query("SELECT * FROM " + table + " ORDER BY ID");

    QVERIFY_THROWS_EXCEPTION(DbError, templates ? dm->SaveLanguageTemplate() : dm->SaveInvoiceLabels());
    // The transaction ends before the lock is released.
    tx.reset();
    lock.release();
    QCOMPARE(theirs->query("SELECT * FROM " + table + " ORDER BY ID"), before);
    // Still 1: the failed save caused no reload.
    QCOMPARE(c.labelReloads, 1);
}

// The module on the databases and services of the start-up module, as the
// screens create it.
void TestSetupDMLabels::throughTheStartUpModule()
{
    TestEnv env;
    TKVAcctDM kvacct;
    // Company, data folder, tables and sample data are made as the start-up module makes them,
    // before the company is opened.
    kvacct.CreateCompany(kvacct.CompanyFolderName, true);
    TCreateDM create(kvacct.KVAcctDatabase);
    create.CreateDataFolder(kvacct.DataLocation(kvacct.DataFolderName));
    create.CreateAllTables();
    create.LoadSampleData();
    kvacct.OpenCompany(kvacct.CurrentCompany);
    QVERIFY(kvacct.CompanyIsOpen());

    TSetupDM dm(kvacct);
    dm.LoadInvoiceLabels(3);
    // The full label set has 22 labels.
    QCOMPARE(dm.LanguageMem.count(), 22);
    QCOMPARE(dm.LanguageMem.at(0).text("Language"), "German");
    setCaption(dm.LanguageMem, 20, "Zu zahlen:");
    dm.SaveInvoiceLabels();
    // The saved caption reaches the account module's own label list.
    QVERIFY(kvacct.LanguageMem.find(20));
    QCOMPARE(kvacct.LanguageMem.find(20)->Caption, "Zu zahlen:");
    QCOMPARE(kvacct.LanguageMem.count(), 22);
}

QTEST_GUILESS_MAIN(TestSetupDMLabels)
#include "tst_setupdmlabels.moc"
