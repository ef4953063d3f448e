#include "billing/forms/OpenScreens.h"

#include "app/forms/ScreenRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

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
    QObject *screen = ScreenRegistry::instance().create(className);
    auto *dialog = qobject_cast<QDialog *>(screen);
    if (!dialog) {
        delete screen;
        notAvailable(caption);
        return false;
    }
    QPointer<QDialog> guard(dialog);
    if (owner && !dialog->parent())
        dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
    ui::execModal(dialog);
    delete guard.data();
    return true;
}

bool printInvoice(const QString &layoutClass, int invId, int invNo, int typeInvoice)
{
    std::unique_ptr<QObject> layout(ScreenRegistry::instance().create(layoutClass));
    if (!layout) {
        notAvailable(QStringLiteral("Print Invoice"));
        return false;
    }
    QPointer<QObject> guard(layout.get());
    bool called = QMetaObject::invokeMethod(layout.get(), "PrintInvoice", Q_ARG(int, invId), Q_ARG(int, invNo),
                                            Q_ARG(int, typeInvoice));
    if (!called && guard)
        called = QMetaObject::invokeMethod(layout.get(), "PrintInvoice", Q_ARG(int, invId), Q_ARG(int, invNo));
    if (!guard)
        (void)layout.release(); // the layout freed itself when its preview closed
    if (!called)
        notAvailable(QStringLiteral("Print Invoice"));
    return called;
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
    w->show();
}

} // namespace billingforms
