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
// Prints a posted invoice through the registered printing form, which picks
// the layout of the invoice's type and opens its preview.
bool printInvoice(int invId);
// Calls the list report's PrintReport(QObject *) with the view's data module.
bool printInvoiceList(const QString &reportClass, QObject *invViewsDM);
// "Unbilled Time and Expenses" as a modal window of its own.
void openWorksheetModal();

} // namespace billingforms
