#include "platform/ui/ModalRunner.h"

#include <QDialog>

namespace ui {

namespace {
ModalRunner g_runner;
} // namespace

int execModal(QDialog *dialog)
{
    if (g_runner)
        return g_runner(dialog);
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
