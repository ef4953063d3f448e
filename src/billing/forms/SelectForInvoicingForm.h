#pragma once

#include "billing/InvoiceScreenContext.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>

class TInvoiceDM;
class EditBufferSource;
class QCheckBox;
class QComboBox;
namespace ui {
class DateEdit;
}
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Select for Invoicing": the first step of invoicing a client. The user
// picks the client, cutoff, invoice date and type of invoice, ticks the
// projects to bill, and "Next" opens the creation screen once, or once per
// ticked project.
class TSelectForInvoicingForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 41550;

    explicit TSelectForInvoicingForm(const InvoiceScreenContext &context, QWidget *parent = nullptr);
    ~TSelectForInvoicingForm() override;

    QComboBox *CltIDCombo;
    ui::DateEdit *CutoffDateEdit;
    QPushButton *CutoffDateBtn;
    ui::DateEdit *InvDateEdit;
    QPushButton *InvDateBtn;
    QComboBox *InvByComboBox;
    QLabel *HTMLabel2;
    QLabel *BillingCurrencyLabel;
    QCheckBox *CloseJobsCheckBox;
    QGroupBox *ProjectsGroupBox;
    QTableWidget *DataGrid;
    QLabel *HTMLabel1;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    TInvoiceDM &dataModule() const { return *m_dm; }
    // Grid row of "Total to Bill: ", 0 while no list is shown.
    int toBillRow() const { return m_toBillRow; }

    void CltIDComboClick();
    void CutoffDateBtnClick();
    void InvDateBtnClick();
    void LoadProjectsToBill();
    void UpdateTotalToBill();
    void DataGridCheckBoxClick(int row);
    void OkBtnClick();
    void CancelBtnClick();
    void HTMLabel2Click();
    void CreateSelectedInvoices();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pickDate(ui::DateEdit *edit, const QString &field);
    void setCell(int row, int col, const QString &text, bool bold, Qt::Alignment align);
    void closeWizard();

    InvoiceScreenContext m_context;
    std::unique_ptr<TInvoiceDM> m_dm;
    EditBufferSource *m_source = nullptr;
    bool m_creating = true;
    bool m_closing = false;
    int m_lastClient = -1;
    QDate m_lastCutoff;
    bool m_listBuilt = false;
    int m_toBillRow = 0;
    bool m_filling = false;
};
