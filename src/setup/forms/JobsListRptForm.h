#pragma once

#include "setup/forms/ListRptForm.h"

// The printed projects list: per client its projects with description,
// who asked and authorised, the dates, the budget box and the comments.
class TJobsListRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TJobsListRptForm(db::Database &database, const QString &coName);

    // Reads the projects of one project (jobId > 0), else of one client
    // (cltId > 0), else all, and previews them; the form goes afterwards.
    Q_INVOKABLE void ShowReport(int cltId, int jobId, bool openOnly);
};
