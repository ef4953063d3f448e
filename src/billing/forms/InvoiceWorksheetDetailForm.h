#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TCellGrid;
class TInvoiceDM;
class TKVAcctDM;
class TPrintObject;

// "Unbilled Time and Expenses (Detail)": one client's unbilled lines dated
// on or before a cutoff, by project, then hours and expenses, then task,
// with totals at each level; printed and exported.
class TInvoiceWorksheetDetailForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 49510;

    TInvoiceWorksheetDetailForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TInvoiceWorksheetDetailForm() override;

    // Loads the client's lines and shows the window modally.
    void ShowFor(int clientId, const QDate &cutoff);
    // Loads without showing (ShowFor's first steps).
    void LoadFor(int clientId, const QDate &cutoff);
    void RefreshDetail();
    void PrintDetail();
    void ExportDetail();
    bool SortByTask() const;

    QLineEdit *CltNameEdit;
    QLineEdit *CutoffDateEdit;
    QComboBox *SortByComboBox;
    QCheckBox *ShowDescrCheckBox;
    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    TCellGrid *DataGrid;
    QPlainTextEdit *DescrMemo;
    TPrintObject *prn;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString itemText(int row) const;

    TKVAcctDM &m_kvacct;
    std::unique_ptr<TInvoiceDM> m_dm;
    int m_cltId = 0;
    std::unique_ptr<TPrintObject> m_prn;
};
