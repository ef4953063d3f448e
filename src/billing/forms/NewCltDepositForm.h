#pragma once

#include "billing/BillingContext.h"

#include <QDialog>
#include <memory>

namespace db { class FolderDatabase; }
class TArTransDM;
class PaymentHdrSource;
class QComboBox;
namespace ui {
class DateEdit;
}
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// "Client Payment": one client check, the bank it goes to and how it is
// spread over the client's open items; OK posts it.
class TNewCltDepositForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 42150;
    enum Col { ColCheck, ColDocNo, ColBalance, ColCash, ColOther, ColComments, ColId };

    TNewCltDepositForm(db::FolderDatabase &companyDb, BillingContext context, QWidget *parent = nullptr);
    ~TNewCltDepositForm() override;

    // Presets the bank when above 0 and shows the dialog modally.
    Q_INVOKABLE int ShowFor(int bankId);

    TArTransDM &dm() { return *m_dm; }

    QComboBox *BankIdCombo;
    QLabel *CurrencyLabel;
    ui::DateEdit *CheckDateEdit;
    QPushButton *CheckDateBtn;
    QComboBox *CltIdCombo;
    QLineEdit *CheckAmt2Edit;
    QLineEdit *suiDBEdit2;
    QTableWidget *DataGrid;
    QPushButton *PaymentInFullBtn;
    QLineEdit *DBEdit4;
    QLineEdit *suiDBEdit1;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    void ApplyBankCurrency();
    void LoadOpenItemsGrid();
    void RecalcTotals();
    void CommitCurrentCell();
    void PaymentInFullBtnClick();
    void OkBtnClick();
    void CancelBtnClick();
    void CheckDateBtnClick();

protected:
    // Escape and the close box ask as Cancel does.
    void reject() override { CancelBtnClick(); }

private:
    void DataGridItemChanged(QTableWidgetItem *item);
    void setCell(int row, int col, const QString &text);
    // The grid from the open items as the data module holds them.
    void fillGrid();
    void storeRow(int row, Col col);
    // The currency of the chosen bank (the payment's when none is chosen).
    int bankCurrency() const;

    std::unique_ptr<TArTransDM> m_dm;
    PaymentHdrSource *m_source = nullptr;
    bool m_filling = false;
    int m_cltOnEnter = 0;
    int m_loadedCurrency = 0; // the currency the grid's items were loaded in
};
