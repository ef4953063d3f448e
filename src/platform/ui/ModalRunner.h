#pragma once

#include <functional>

class QDialog;

namespace ui {

// Shows a dialog modally and returns its result; the dialog opens with its
// first field focused unless it chose a control itself (focusFirstField),
// and Escape works its Cancel button ("CancelBtn") where it has one, so it
// asks what Cancel asks.
// Every modal dialog of the program is run through here, so that tests can put their own runner in
// place of the event loop: the runner gets the dialog, may work its
// controls, and returns the result (it should also close the dialog with
// done() so that the dialog's own result matches).
int execModal(QDialog *dialog);

using ModalRunner = std::function<int(QDialog *)>;

// Replaces the runner for the life of the object.
class ScopedModalRunner
{
public:
    explicit ScopedModalRunner(ModalRunner runner);
    ~ScopedModalRunner();
    ScopedModalRunner(const ScopedModalRunner &) = delete;
    ScopedModalRunner &operator=(const ScopedModalRunner &) = delete;

    // How many dialogs went through this runner.
    int count() const { return m_count; }

private:
    ModalRunner m_saved;
    int m_count = 0;
};

} // namespace ui
