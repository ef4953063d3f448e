#pragma once

#include "platform/core/Money.h"
#include "platform/db/Record.h"

#include <QVector>
#include <initializer_list>
#include <utility>

// The rows of the sample company: a small consulting firm's autumn of 2008
// with clients, projects, two employees, time and expenses, four posted
// invoices and their receivables. The figures are fixed (the whole test
// suite leans on them); names, addresses and texts are made up.
namespace sampledata {

using Fields = std::initializer_list<std::pair<const char *, QVariant>>;

// A row from column/value pairs, in the order given.
Record row(Fields fields);
// An exact amount from its decimal text ("1819.65").
QVariant amount(const char *decimal);
// Quantity times rate, rounded to cents as every computed amount is.
Money extend(double quantity, double rate);
// The terms phrases of a new company's defaults, which the sample clients and
// invoices carry too.
QString termsPhrase1();
QString termsPhrase2();

// Reference data.
QVector<Record> cltTypes();
QVector<Record> clients();
QVector<Record> cltPhones();
QVector<Record> contacts();
QVector<Record> conPhones();
QVector<Record> employees();
QVector<Record> vendors();
QVector<Record> bankAccts();
QVector<Record> taskCodes();
QVector<Record> expCodes();
QVector<Record> jobs();

// Work, billing and receivables.
QVector<Record> timeLogs();
QVector<Record> expenses();
QVector<Record> venExps();
QVector<Record> invoices();
QVector<Record> arActy();
QVector<Record> arOpen();
QVector<Record> arPymt();
QVector<Record> nextNums();

} // namespace sampledata
