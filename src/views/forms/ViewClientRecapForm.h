#pragma once

#include "views/forms/RecapView.h"

class TCltTimeDM;

// Hours and billings per client over the view's range.
class TViewClientRecapForm : public TRecapView
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 51000;

    explicit TViewClientRecapForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    TCltTimeDM *CltTimeDM() const { return m_dm; }

    void LoadRecap() override;
    void PrintRecap() override;

private:
    TCltTimeDM *m_dm;
};
