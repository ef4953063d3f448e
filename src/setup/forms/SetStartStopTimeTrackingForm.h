#pragma once

#include <QDialog>

class TKVAcctDM;
class QCheckBox;
class QPushButton;

// "Track Start/Stop Times": whether time logs keep start and stop times and
// whether invoices show them. Settings that cannot be stored are reported
// and the dialog stays; the program goes on with what was stored.
class TSetStartStopTimeTrackingForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34510;

    explicit TSetStartStopTimeTrackingForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    QCheckBox *TrackStartStopCheckBox;
    QCheckBox *ShowOnInvoiceCheckBox;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    void OkBtnClick();

private:
    TKVAcctDM &m_kv;
};
