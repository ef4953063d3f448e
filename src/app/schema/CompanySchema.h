#pragma once

#include "platform/db/Schema.h"

#include <QString>

// The tables of a company data folder, in the order they are created. The
// registry is the one description of them: DDL, field typing, widths and the
// table checks all derive from it.
const db::Schema &companySchema();

// The data version these definitions belong to; a new data folder's `Version`
// row carries it.
QString companyDataVersion();

// A time log not yet billed, a mark never set included. The TimeLog index of
// the unbilled rows is made with this test, and a statement reads the
// unbilled through that small index only when it says the test word for word.
QString unbilledTimeTest();
