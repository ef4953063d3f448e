/*
 * Execute hands Title and Folder to the replaceable chooser and, when a folder comes back, stores
 * it in Folder with native separators. The default chooser is a modal, directories-only
 * QFileDialog.
 */
#include "app/forms/BrowseDialog.h"

#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

TBrowseDialog::Chooser &TBrowseDialog::chooser()
{
    // Built once, on the first call; assigning through the returned reference replaces the chooser
    // for every later Execute.
    static Chooser c = [](const QString &title, const QString &start) {
        // Over the dialog that asks, never over the help beside it.
        QFileDialog dialog(ui::Messages::windowConcerned(), title, start.isEmpty() ? QDir::rootPath() : start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Starting Folder: ") + start);
        if (!start.isEmpty())
            dialog.selectFile(start);
        // A cancelled dialog, or one that returns no selection, yields an empty string, which
        // Execute treats as no choice.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    return c;
}

bool TBrowseDialog::Execute()
{
    const QString chosen = chooser()(Title, Folder);
    if (chosen.isEmpty())
        return false;
    // Paths longer than 260 characters are cut to their first 260.
    Folder = QDir::toNativeSeparators(chosen).left(260);
    return true;
}
