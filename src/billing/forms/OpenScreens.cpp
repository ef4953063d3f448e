/*
 * Opens the screens the invoice views reach by class name through the screen registry. Each helper
 * creates the object, checks that it is the kind it needs, and runs it modally or calls its method
 * by name. It then frees the object unless the object deleted itself meanwhile. A missing screen
 * or method only brings up a "not available" message.
 */
#include "billing/forms/OpenScreens.h"

#include "app/forms/ScreenRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowOpening.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace billingforms {

namespace {

void notAvailable(const QString &caption)
{
    ui::Messages::info(QStringLiteral("\"%1\" is not available yet.").arg(caption), QStringLiteral("Not Available"));
}

} // namespace

bool runModalScreen(const QString &className, const QString &caption, QWidget *owner)
{
    // A registered object that is not a dialog is deleted at once and reported like an unknown
    // class.
    QObject *screen = ScreenRegistry::instance().create(className);
    auto *dialog = qobject_cast<QDialog *>(screen);
    if (!dialog) {
        delete screen;
        notAvailable(caption);
        return false;
    }
    // The guard goes null if the dialog deletes itself while modal, so the delete after the run
    // never frees it twice.
    QPointer<QDialog> guard(dialog);
    // The owner is set only when the dialog has no parent yet; keeping Qt::Dialog in the flags
    // keeps it a window of its own instead of a child widget.
    if (owner && !dialog->parent())
        dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
    ui::execModal(dialog);
    delete guard.data();
    return true;
}

bool printInvoice(int invId)
{
    std::unique_ptr<QObject> printer(ScreenRegistry::instance().create(QStringLiteral("TPrintInvoiceForm")));
    if (!printer) {
        notAvailable(QStringLiteral("Print Invoice"));
        return false;
    }
    // The printer is invoked by method name, so a class without a matching PrintInvoice(int)
    // returning bool makes the call fail, and the user is told.
    QPointer<QObject> guard(printer.get());
    bool printed = false;
    const bool called =
        QMetaObject::invokeMethod(printer.get(), "PrintInvoice", Q_RETURN_ARG(bool, printed), Q_ARG(int, invId));
    // When the object is already gone, release() stops the unique_ptr from deleting it a second
    // time.
    if (!guard)
        (void)printer.release(); // it freed itself when its preview closed
    if (!called)
        notAvailable(QStringLiteral("Print Invoice"));
    // True only when the method was found and it reported that it printed.
    return called && printed;
}

bool printInvoiceList(const QString &reportClass, QObject *invViewsDM)
{
    std::unique_ptr<QObject> report(ScreenRegistry::instance().create(reportClass));
    if (!report) {
        notAvailable(QStringLiteral("Print"));
        return false;
    }
    QPointer<QObject> guard(report.get());
    const bool called = QMetaObject::invokeMethod(report.get(), "PrintReport", Q_ARG(QObject *, invViewsDM));
    if (!guard)
        (void)report.release();
    if (!called)
        notAvailable(QStringLiteral("Print"));
    return called;
}

void openWorksheetModal()
{
    QObject *screen = ScreenRegistry::instance().create(QStringLiteral("TInvoiceWorksheetForm"));
    auto *w = qobject_cast<QWidget *>(screen);
    if (!w) {
        delete screen;
        notAvailable(QStringLiteral("Unbilled Recap"));
        return;
    }
    // A dialog runs modally and is freed here; any other widget takes the path below.
    if (auto *d = qobject_cast<QDialog *>(w)) {
        QPointer<QDialog> guard(d);
        ui::execModal(d);
        delete guard.data();
        return;
    }
    // A docked kind of screen shown here as a modal window of its own; it
    // frees itself when closed.
    w->setWindowFlags(Qt::Dialog);
    w->setWindowModality(Qt::ApplicationModal);
    w->setAttribute(Qt::WA_DeleteOnClose);
    ui::showWindow(w);
}

} // namespace billingforms
