/*
 * Chooses an invoice's print layout by its TypeInvoice and prints a posted invoice through that
 * layout.
 */
#include "billing/forms/InvoicePrinting.h"

#include "app/forms/ScreenRegistry.h"
#include "platform/ui/Messages.h"

#include <QPointer>

QString InvoiceLayoutClassName(int typeInvoice)
{
    // Types 20 and 21 share one layout; every other value, unknown ones included, falls to
    // TInvoiceRptForm.
    switch (typeInvoice) {
    case 20:
    case 21:
        return QStringLiteral("TMultiJobsInvoiceRptForm");
    case 22:
        return QStringLiteral("TInvoiceByTaskDateRptForm");
    case 23:
        return QStringLiteral("TInvoiceByTaskRptForm");
    default:
        return QStringLiteral("TInvoiceRptForm");
    }
}

bool PrintPostedInvoice(int invId, int invNo, int typeInvoice)
{
    const QString className = InvoiceLayoutClassName(typeInvoice);
    QPointer<QObject> layout = ScreenRegistry::instance().create(className);
    bool printed = false;
    if (layout) {
        // invokeMethod returns false when the layout has no PrintInvoice taking these arguments,
        // so that case also counts as not printed.
        printed = typeInvoice == 20 || typeInvoice == 21
            ? QMetaObject::invokeMethod(layout, "PrintInvoice", Q_ARG(int, invId), Q_ARG(int, invNo))
            : QMetaObject::invokeMethod(layout, "PrintInvoice", Q_ARG(int, invId), Q_ARG(int, invNo),
                                        Q_ARG(int, typeInvoice));
        // A layout that freed itself after its preview is already gone.
        delete layout.data();
    }
    // Shown both when the registry makes no layout and when the call fails.
    if (!printed)
        ui::Messages::info(QStringLiteral("\"Print Invoice\" is not available yet."), QStringLiteral("Not Available"));
    return printed;
}
