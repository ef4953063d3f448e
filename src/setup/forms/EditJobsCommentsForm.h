#pragma once

#include "setup/SetupDM.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TableEditSource;

// "Project Notes": the notes of one project, opened from the time-log
// dialogs, with the date and time stamp and printing of the notes.
class TEditJobsCommentsForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 31560;

    explicit TEditJobsCommentsForm(const SetupContext &context, QWidget *parent = nullptr);
    ~TEditJobsCommentsForm() override;

    // Shows the dialog modally for the project; Rejected without showing it
    // when the project is not there.
    Q_INVOKABLE int EditJobNotes(int jobId, const QString &jobName);

    QLineEdit *JobNameEdit;
    QLineEdit *CltNameEdit;
    QPlainTextEdit *CommentsMemo;
    QPushButton *DateTimeBtn;
    QPushButton *PrintBtn;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    TSetupDM &setup() { return *m_setup; }

    void OkBtnClick();
    void CancelBtnClick();
    void DateTimeBtnClick();
    void PrintBtnClick();

protected:
    void reject() override;

private:
    std::unique_ptr<TSetupDM> m_setup;
    SetupContext m_context;
    TableEditSource *m_source = nullptr;
    bool m_closing = false;
};
