#pragma once

#include "platform/db/Schema.h"

// The two tables of the company folder's catalog file: `Company`, one row per
// company, and `LanTempl`, the invoice phrase templates of every language.
const db::Schema &catalogSchema();
const db::TableDef &companyCatalogTable();
const db::TableDef &lanTemplTable();
// Only on a server's company list, beside `Company`: which local company
// (a machine and its data file) each moved company came from, so that none
// is moved twice. Made with the first move. A move under way has its row
// from the start, with CompanyID 0 and the schema it fills in
// DataFolderName; the company's own row follows only once the copy is whole.
const db::TableDef &movedCompanyTable();
