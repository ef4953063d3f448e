#pragma once

#include "platform/print/PrintObject.h"
#include "time/TimeLogsReport.h"

#include <QWidget>

class QLabel;
class TTimeDM;

// The shared body of the time-log listings: a form that is never shown,
// holding the report's engine and the label whose font the report uses.
// The view makes the one that belongs to its sort order (Create) and calls
// PrintTimeLogs with its data module.
class TTimeLogsRptForm : public QWidget
{
    Q_OBJECT
public:
    // The view's options and the company name; taken from the start-up data
    // module when there is one.
    TTimeLogsOptions Options;
    TPrintObject prn;
    QLabel *FontLbl;

    // Builds the listing from the module's selected rows and shows the
    // modal preview; returns when the preview closes.
    Q_INVOKABLE void PrintTimeLogs(TTimeDM *timeDM);

    // The listing for a sort order of the Time Logs view (0 .. 7).
    static TTimeLogsRptForm *Create(int sortBy, QWidget *owner);

protected:
    TTimeLogsRptForm(int sortBy, QWidget *owner);

private:
    int m_sortBy;
};
