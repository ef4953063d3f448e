#include "platform/ui/ModalRunner.h"

#include "platform/ui/WindowOpening.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

namespace ui {

namespace {
ModalRunner g_runner;

const char kEscapeName[] = "korvelEscapeAsCancel";

// Escape is the keyboard's Cancel: where the dialog's Cancel button asks
// before it throws away what was entered, Escape asks the same, rather than
// closing the dialog (reject) without a word.
class EscapeAsCancel : public QObject
{
public:
    explicit EscapeAsCancel(QDialog *dialog) : QObject(dialog), m_dialog(dialog)
    {
        setObjectName(QLatin1String(kEscapeName));
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_dialog || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        auto *cancel = m_dialog->findChild<QAbstractButton *>(QStringLiteral("CancelBtn"));
        if (!cancel || !cancel->isVisibleTo(m_dialog) || !cancel->isEnabled())
            return false;
        cancel->click();
        return true;
    }

private:
    QDialog *m_dialog;
};

void escapeAsCancel(QDialog *dialog)
{
    if (!dialog->findChild<EscapeAsCancel *>(QLatin1String(kEscapeName), Qt::FindDirectChildrenOnly))
        new EscapeAsCancel(dialog);
}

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
    escapeAsCancel(dialog);
    // Without a window manager nothing gives the keyboard back once the
    // dialog closes: the window it was opened over would take keys but no
    // focus changes, so a field typed into after a message and left with
    // Tab would never be taken. It gets the keyboard back here.
    QPointer<QWidget> before = QApplication::activeWindow();
    const int result = g_runner ? runInPlaceOfExec(dialog) : dialog->exec();
    const QWidget *modal = QApplication::activeModalWidget();
    if (before && before->isVisible() && !before->isActiveWindow() && (!modal || modal == before))
        before->activateWindow();
    return result;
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
