#pragma once

#include "platform/db/Schema.h"

// The two tables of the company folder's catalog file: `Company`, one row per
// company, and `LanTempl`, the invoice phrase templates of every language.
const db::Schema &catalogSchema();
const db::TableDef &companyCatalogTable();
const db::TableDef &lanTemplTable();
