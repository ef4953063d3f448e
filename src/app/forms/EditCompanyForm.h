#pragma once

#include "app/forms/CompanyFields.h"

#include <QDialog>
#include <memory>

class TCompanyDM;
class TKVAcctDM;

// "Edit Current Company Info.": the current company's catalog row, its
// multi-currency flag and its data folder. The row is held in edit, locked
// against other users, from the dialog's creation until OK or Cancel.
class TEditCompanyForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 22000;

    // `openForms` is the number of open screens, this one included.
    TEditCompanyForm(TKVAcctDM &kv, int openForms, QWidget *parent = nullptr);
    ~TEditCompanyForm() override;

    // False when the current company's row could not be found, or is being
    // edited by another user (the dialog then said so and closed at once).
    bool Located = false;

    bool DataFolderNameExit();
    void BrowseBtnClick();
    void OkBtnClick();
    void reject() override;

private:
    // Says why the data path cannot be `path` (a company on a server keeps
    // its data there) and sends the person back to it; false when it can.
    bool refuseDataPath(const QString &path);
    // Asks before making the new place `path` unless the person already
    // said Yes to it; false, with the focus on the path, on a No.
    bool confirmNewPlace(const QString &path);

    TKVAcctDM &m_kv;
    std::unique_ptr<TCompanyDM> m_dm;
    std::unique_ptr<CompanyFields> m_fields;
    Record m_row;
    QString m_oldFolder;
    // The new place the person said Yes to making; any other new place is
    // asked about (again) before OK makes it.
    QString m_confirmed;
    bool m_multiAtStart = false;
};
