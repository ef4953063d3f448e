#pragma once

#include "app/forms/CompanyFields.h"

#include <QDialog>
#include <memory>

class TCompanyDM;
class TKVAcctDM;

// "NEW Company": a new catalog row and its data folder. The row's key and
// the data folder proposed are held for this dialog, locked against other
// users' new companies, from its creation until OK or Cancel.
class TSetupCompanyForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 21500;

    explicit TSetupCompanyForm(TKVAcctDM &kv, QWidget *parent = nullptr);
    ~TSetupCompanyForm() override;

    // Leaving the data path: false when the user wants to type another.
    bool DataFolderNameExit();
    void BrowseBtnClick();
    void OkBtnClick();
    void reject() override;

    // The ID of the company made by OK (0 before).
    int NewCompanyId = 0;

private:
    TKVAcctDM &m_kv;
    std::unique_ptr<TCompanyDM> m_dm;
    std::unique_ptr<CompanyFields> m_fields;
    Record m_row;
    QString m_proposedFolder;
};
