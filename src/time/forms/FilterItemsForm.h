#pragma once

#include <QDialog>

class MasterList;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class TFieldSource;
class TKVAcctDM;

// The filter dialog of the list views: who (an employee or a vendor), which
// client, which project, and the billed state. It always opens blank; on OK
// it stores the choice in the view's remembered state and leaves it in the
// result fields, which the view reads after the dialog closed.
class TFilterItemsForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 40550;

    int ResultCltId = 0;
    int ResultJobId = 0;
    bool ResultUnbilledOnly = false;
    bool ResultBilledOnly = false;
    bool ResultIgnoreDates = false;

    QComboBox *PartyCombo; // EmpIdCombo or VenIdCombo
    QComboBox *CltIDCombo;
    QComboBox *JobIDCombo;
    QGroupBox *BilledRadioGroup;
    QCheckBox *IgnoreDatesCheckBox;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    // The chosen item of BilledRadioGroup: 0 both, 1 unbilled only, 2 billed only.
    int BilledIndex() const;
    void SetBilledIndex(int index);

    void OkBtnClick();
    void CancelBtnClick();
    void CltIDComboClick();
    void BilledRadioGroupClick();

protected:
    struct Lists
    {
        MasterList *party;
        MasterList *clients;
        MasterList *jobs;
    };
    TFilterItemsForm(TKVAcctDM &kvacct, const QString &partyField, const QString &partyLabel, QWidget *parent);
    // Binds the combos to the module's header and fills their lists.
    void setUp(TFieldSource *hdr, Lists lists);

    virtual int &partyResult() = 0;
    virtual void storeResults() = 0;
    virtual void showClientJobs(int cltId) = 0;
    virtual void showAllJobs() = 0;

    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TKVAcctDM &m_kvacct;

private:
    static void fill(QComboBox *combo, const MasterList &list, const QString &nameField);

    QString m_partyField;
    TFieldSource *m_hdr = nullptr;
    Lists m_lists{};
    QButtonGroup *m_billed;
};
