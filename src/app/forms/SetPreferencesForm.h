#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;
class KVAcctSettings;

// "User Preferences": date masks, employee login at start and the outlook
// bar. OK stores the three switches (each as its flag and its "Yes"/"No"
// text) and shows or hides the outlook bar at once; the settings file takes
// them when the program ends.
class TSetPreferencesForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 22020;

    explicit TSetPreferencesForm(KVAcctSettings &settings, QWidget *parent = nullptr);

    QCheckBox *UseDateMaskCheckBox;
    QCheckBox *DefaultEmpIdCheckBox;
    QCheckBox *OutlookBarCheckBox;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    // Shows or hides the main window's outlook bar (set by the opener).
    std::function<void(bool)> showOutlookBar;

    void OkBtnClick();
    void CancelBtnClick();

protected:
    void reject() override;

private:
    KVAcctSettings &m_settings;
    bool m_closing = false;
};
