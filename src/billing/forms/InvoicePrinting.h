#pragma once

#include <QString>

// The layout that prints an invoice of this TypeInvoice, by class name.
QString InvoiceLayoutClassName(int typeInvoice);

// Prints a posted invoice in the layout of its type: the layout is made by
// class name from the screen registry and its PrintInvoice called (with the
// invoice's id, number and, except for the multi-project layout, its type).
// A layout that is not registered says so. Returns whether it printed.
bool PrintPostedInvoice(int invId, int invNo, int typeInvoice);
