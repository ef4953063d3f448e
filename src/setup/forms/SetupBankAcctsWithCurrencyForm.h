#pragma once

#include <QDialog>
#include <memory>

class TKVAcctDM;
class TSetupDM;
class QLabel;
class QPushButton;
class QTableView;
namespace db {
class RecordTableModel;
}

// "Bank/Checking Accounts" with the currency of each account.
class TSetupBankAcctsWithCurrencyForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34500;

    explicit TSetupBankAcctsWithCurrencyForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TSetupBankAcctsWithCurrencyForm() override;

    QLabel *HeaderPanel;
    QTableView *BankAcctGrid;
    QPushButton *CloseBtn;

    // The header's commands: "new", "edit", "delete", "print", "help".
    void LinkClick(const QString &link);
    // Runs the list again; `id` becomes current (the first row for 0).
    void Requery(qint64 id = 0);
    db::RecordTableModel *model() const { return m_model; }

private:
    TKVAcctDM &m_kv;
    std::unique_ptr<TSetupDM> m_setup;
    db::RecordTableModel *m_model;
};
