/*
 * Describes the catalog tables as db::TableDef values. buildCompany and buildLanTempl fill the two
 * definitions, and catalogSchema() gathers them once into a function-local static. The two lookup
 * functions fetch them back from that schema by name. MovedCompany is built separately in its own
 * static and is never added to that schema, so anything that walks catalogSchema() does not see
 * it.
 */
#include "app/schema/CatalogSchema.h"

using db::ColType;

static db::TableDef buildCompany()
{
    db::TableDef t;
    t.name = QStringLiteral("Company");
    // DataFolderName is declared with width 250, the same width as MovedCompany's DataFolderName
    // and DataFile columns.
    t.createFailMessage = QStringLiteral("Could not create the Company (company.dat) Table");
    t.columns = {
        {"ID", ColType::AutoInc},
        {"CoName", ColType::Char, 40},
        {"Addr1", ColType::Char, 40},
        {"Addr2", ColType::Char, 40},
        {"Addr3", ColType::Char, 40},
        {"Addr4", ColType::Char, 40},
        {"Addr5", ColType::Char, 40},
        {"PhoneNo", ColType::Char, 50},
        {"FaxNo", ColType::Char, 50},
        {"CellNo", ColType::Char, 50},
        {"BeeperNo", ColType::Char, 50},
        {"EMailAddr", ColType::Char, 100},
        {"WebAddr", ColType::Char, 100},
        {"InvComments", ColType::Memo},
        {"DataFolderName", ColType::Char, 250},
        {"MileageRate", ColType::Money},
        {"TaxRate", ColType::Float},
        {"TaxDescr", ColType::Char, 40},
    };
    t.indexes = {{"CoName", "CoName"}};
    return t;
}

static db::TableDef buildLanTempl()
{
    db::TableDef t;
    t.name = QStringLiteral("LanTempl");
    t.createFailMessage = QStringLiteral("Could not create the Language Template (lantempl.dat) Table");
    t.columns = {
        {"ID", ColType::AutoInc},
        {"LanguageId", ColType::Integer},
        {"Language", ColType::Char, 32},
        {"LabelId", ColType::Integer},
        {"Label", ColType::Char, 32},
        {"LabelDescr", ColType::Char, 32},
        {"Caption", ColType::Char, 32},
        {"MaxWidth", ColType::Integer},
    };
    // LanTempl has the same eight columns as a company's Language table, and in both there is no
    // index and user major version 1.
    t.userMajorVersion = 1;
    return t;
}

const db::Schema &catalogSchema()
{
    // The lambda runs once, on the first call, and C++ makes that first initialisation
    // thread-safe; later calls return the same object.
    static const db::Schema schema = [] {
        db::Schema s;
        s.add(buildCompany());
        s.add(buildLanTempl());
        return s;
    }();
    return schema;
}

const db::TableDef &companyCatalogTable()
{
    return catalogSchema().require(QStringLiteral("Company"));
}

const db::TableDef &lanTemplTable()
{
    return catalogSchema().require(QStringLiteral("LanTempl"));
}

const db::TableDef &movedCompanyTable()
{
    static const db::TableDef table = [] {
        db::TableDef t;
        t.name = QStringLiteral("MovedCompany");
        // Unlike the two catalog tables, MovedCompany gets no createFailMessage and no index.
        t.columns = {
            {"ID", ColType::AutoInc},
            {"CompanyID", ColType::Integer},
            {"Machine", ColType::Char, 64},
            {"DataFile", ColType::Char, 250},
            {"DataFolderName", ColType::Char, 250},
        };
        return t;
    }();
    return table;
}
