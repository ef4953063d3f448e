#pragma once

#include "views/forms/RecapView.h"

class TEmpTimeDM;

// Hours and billings per employee over the view's range.
class TNewViewEmployeeRecapForm : public TRecapView
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 50000;

    explicit TNewViewEmployeeRecapForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    TEmpTimeDM *EmpTimeDM() const { return m_dm; }

    void LoadRecap() override;
    void PrintRecap() override;
    void AdvPanel1AnchorClick(const QString &anchor) override;
    // A new daily recap in the main window's client panel.
    void ShowDailyRecap();

private:
    TEmpTimeDM *m_dm;
};
