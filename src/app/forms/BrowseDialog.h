#pragma once

#include <QString>
#include <functional>

// The folder chooser of the company dialogs: a plain object, not a form.
class TBrowseDialog
{
public:
    QString Folder;
    QString Title;
    // True when the user chose a folder; Folder then holds it.
    bool Execute();

    // Puts the question to the user: (title, starting folder) -> chosen
    // folder, empty when cancelled. Replaceable so tests can answer.
    using Chooser = std::function<QString(const QString &title, const QString &start)>;
    static Chooser &chooser();
};
