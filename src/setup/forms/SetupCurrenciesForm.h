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

// "Currency / Exchange Rates": the list of a multi-currency company's
// currencies. Closing it reloads the program's copy of the currencies.
class TSetupCurrenciesForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34510;

    explicit TSetupCurrenciesForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TSetupCurrenciesForm() override;

    QLabel *HeaderPanel;
    QTableView *CurrencyGrid;
    QPushButton *CloseBtn;

    // The header's commands: "new", "edit", "delete", "print", "help".
    void LinkClick(const QString &link);
    void CloseBtnClick();
    // Reads the table again; `id` becomes current (the first row for 0).
    void Reopen(qint64 id = 0);
    db::RecordTableModel *model() const { return m_model; }

protected:
    void done(int result) override;

private:
    TKVAcctDM &m_kv;
    std::unique_ptr<TSetupDM> m_setup;
    db::RecordTableModel *m_model;
};
