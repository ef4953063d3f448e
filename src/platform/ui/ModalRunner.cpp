#include "platform/ui/ModalRunner.h"

#include "platform/ui/WindowOpening.h"

#include <QDialog>
#include <QPointer>

namespace ui {

namespace {
ModalRunner g_runner;

// A replaced event loop must leave the dialog as exec() would: shown while
// it runs, hidden afterwards, and deleted when it asked to be deleted on
// close. Callers that touch a WA_DeleteOnClose dialog after its run are
// wrong under exec(), so a test must see the same.
int runInPlaceOfExec(QDialog *dialog)
{
    const bool deleteOnClose = dialog->testAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<QDialog> guard(dialog);
    dialog->setAttribute(Qt::WA_ShowModal, true);
    dialog->show();
    const int result = g_runner(dialog);
    if (guard.isNull())
        return result;
    dialog->setAttribute(Qt::WA_ShowModal, false);
    dialog->hide();
    if (deleteOnClose)
        delete dialog;
    return result;
}
} // namespace

int execModal(QDialog *dialog)
{
    focusFirstField(dialog);
    if (g_runner)
        return runInPlaceOfExec(dialog);
    return dialog->exec();
}

ScopedModalRunner::ScopedModalRunner(ModalRunner runner) : m_saved(g_runner)
{
    g_runner = [this, runner = std::move(runner)](QDialog *d) {
        ++m_count;
        return runner(d);
    };
}

ScopedModalRunner::~ScopedModalRunner()
{
    g_runner = m_saved;
}

} // namespace ui
