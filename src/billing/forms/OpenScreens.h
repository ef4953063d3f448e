#pragma once

#include <QString>

class QObject;
class QWidget;

// The screens the invoice views open by class name: the invoice wizard, the
// invoice layouts, the printed invoice lists and the unbilled-work
// worksheet. A screen that is not part of the program yet is reported to
// the user and nothing else happens.
namespace billingforms {

// Shows the dialog registered under className modally; false when there is none.
bool runModalScreen(const QString &className, const QString &caption, QWidget *owner);
// Calls the layout's PrintInvoice(id, number, type), or PrintInvoice(id,
// number) for a layout that takes no type; the layout previews and prints.
bool printInvoice(const QString &layoutClass, int invId, int invNo, int typeInvoice);
// Calls the list report's PrintReport(QObject *) with the view's data module.
bool printInvoiceList(const QString &reportClass, QObject *invViewsDM);
// "Unbilled Time and Expenses" as a modal window of its own.
void openWorksheetModal();

} // namespace billingforms
