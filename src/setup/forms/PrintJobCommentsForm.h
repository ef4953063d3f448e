#pragma once

#include "setup/SetupDM.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;
class TPrintObject;

// Prints a project's notes under its client and project name; never shown.
class TPrintJobCommentsForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPrintJobCommentsForm(const SetupContext &context, QWidget *parent = nullptr);
    ~TPrintJobCommentsForm() override;

    // The notes as given (unsaved text included) under the heading of the
    // stored project `jobId`; `jobName` only names it when it is not found.
    void PrintJobNotes(qint64 jobId, const QString &jobName, const QString &notes);

    // The notes broken into print lines as their memo shows them.
    static QStringList PrintLines(const QString &notes);

    QLabel *FontLbl;
    std::unique_ptr<TPrintObject> prn;

private:
    std::unique_ptr<TSetupDM> m_setup;
};
