#pragma once

#include "platform/core/Money.h"

#include <QHash>
#include <QWidget>
#include "platform/ui/ShownFor.h"

class QComboBox;
namespace ui {
class DateEdit;
}
class QLabel;
class QToolButton;
class TCellGrid;
class TFieldSource;
class TInvViewsDM;
class TKVAcctDM;
class TMastersDM;
class TParamsDM;

// "Invoice Clients": the invoices of a date range, one client or all, with
// group and final totals; from here invoices are made, printed, voided and
// deleted, and the list is printed and exported. Docked in the main window.
class TInvoiceClientsForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 41500;
    enum CurrencyMode { LocalCurrency = 1, ClientsCurrency = 2 };
    enum RowKind { InvoiceRow = 1, TotalRow = 2 };
    static constexpr int KindCol = 9;
    static constexpr int IdCol = 10;

    // shortCaptions: the main window is narrow with its outlook bar showing.
    explicit TInvoiceClientsForm(TKVAcctDM &kvacct, bool shortCaptions = false, QWidget *parent = nullptr);
    ~TInvoiceClientsForm() override;

    void RefreshInvoices();
    // The company's currencies changed: the links, the amounts and the
    // totals as a view opened now would show them.
    void FollowCurrencies();
    void NewInvoice();
    void ViewInvoice();
    void VoidInvoice();
    // The double click on a voided invoice's row.
    void DeleteVoidedInvoice();
    void PrintInvoiceList();
    void ExportInvoices();
    void DataGridDblClick();

    void AdvPanel1AnchorClick(const QString &anchor);
    QString AdvPanel1AnchorHint(const QString &anchor) const;
    CurrencyMode Mode() const { return m_mode; }
    TInvViewsDM &viewsDM() { return *m_views; }

    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    ui::DateEdit *FromDateEdit;
    QToolButton *FromDateBtn;
    ui::DateEdit *ThruDateEdit;
    QToolButton *ThruDateBtn;
    QComboBox *CltIdCombo;
    QComboBox *SortByComboBox;
    TCellGrid *DataGrid;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ui::ShownFor m_shown;
    struct Sums;
    void SetHeaderLinks(bool shortCaptions);
    // The InvListMem row of the grid's current invoice row, else -1.
    int selectedInvoice() const;
    void writeTotal(const QString &label, const Sums &sums);
    void writeBlank();
    void stepDate(ui::DateEdit *edit, int days);
    void pickDate(ui::DateEdit *edit);
    bool gridKey(int key);
    QString amountText(Money sum) const;

    TKVAcctDM &m_kvacct;
    TInvViewsDM *m_views;
    TMastersDM *m_masters;
    TParamsDM *m_params;
    TFieldSource *m_dates;
    CurrencyMode m_mode = LocalCurrency;
    bool m_shortCaptions = false;
    // By grid row, the template of the invoice's own currency, which the
    // clients' currency view shows bare: the export names it.
    QHash<int, QString> m_rowCurrency;
};
