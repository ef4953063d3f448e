#pragma once

#include "platform/db/Record.h"

#include <QDialog>

class TKVAcctDM;
class QTableWidget;

// The grid of company names the select and delete dialogs share, in the
// catalog's company-name order.
class CompanyListDialog : public QDialog
{
    Q_OBJECT
public:
    CompanyListDialog(TKVAcctDM &kv, const QString &caption, int helpContext, QWidget *parent);

    QTableWidget *grid() const { return m_grid; }
    // Selects the row of that company (for tests and for the caller).
    void selectCompany(int id);
    virtual void OkBtnClick() = 0;

protected:
    // The selected row, or nullptr.
    const Record *selected() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TKVAcctDM &m_kv;
    RecordSet m_companies;
    QTableWidget *m_grid;
};

// "Select Company": opens the chosen company.
class TSelectCompanyForm : public CompanyListDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 21000;
    explicit TSelectCompanyForm(TKVAcctDM &kv, QWidget *parent = nullptr);
    void OkBtnClick() override;
};

// "Select Company to Delete": removes a catalog row; its data folder stays.
class TDeleteCompanyForm : public CompanyListDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 22010;
    explicit TDeleteCompanyForm(TKVAcctDM &kv, QWidget *parent = nullptr);
    void OkBtnClick() override;
};
