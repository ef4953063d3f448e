#pragma once

#include "platform/ui/ShownFor.h"

#include "billing/BillingContext.h"

#include <QDate>
#include <QWidget>
#include <memory>

namespace db { class FolderDatabase; }
class TArRptDM;
class TParamsDM;
class QComboBox;
namespace ui {
class DateEdit;
}
class QLabel;
class QPushButton;
class QTableWidget;

// "Client Payments": the applications of client checks in a date range,
// grouped by bank or by client with check, group and final totals; new
// payments, the printed list and the delete of a payment start here.
class TViewClientPaymentsForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 42100;
    // Hidden columns: line kind, payment id, list row id.
    enum Col { ColLineType = 8, ColPaymentId = 9, ColRowId = 10 };
    enum LineType { GroupHeading = 1, PaymentLine = 2, TotalLine = 3, BlankLine = 4 };

    TViewClientPaymentsForm(db::FolderDatabase &companyDb, BillingContext context, QWidget *parent = nullptr);
    ~TViewClientPaymentsForm() override;

    ui::DateEdit *FromDateEdit;
    QPushButton *FromDateBtn;
    ui::DateEdit *ThruDateEdit;
    QPushButton *ThruDateBtn;
    QComboBox *BankIdCombo;
    QComboBox *CltIdCombo;
    QComboBox *SortByComboBox;
    QTableWidget *DataGrid;
    QLabel *LinksPanel;
    QLabel *HTMLabel1;

    TArRptDM &arRptDM() { return *m_arRpt; }

    // The list of the chosen period and filters; a list that cannot be
    // read or totalled (a total too large to be held) is told in a message
    // and leaves the grid empty.
    void RefreshPayments();
    // The company's currencies changed: the list of the same period and
    // filters as a view opened now shows it, on the line it was on.
    void FollowCurrencies();
    void NewPayment();
    void PrintPayments();
    void DeleteSelectedPayment();
    void UpdateLinks(int lineType);
    void LinksPanelAnchorClick(const QString &anchor);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillPayments();
    int filter(QComboBox *combo) const;
    void pickDate(ui::DateEdit *edit);

    db::FolderDatabase &m_companyDb;
    BillingContext m_ctx;
    std::unique_ptr<TParamsDM> m_params;
    std::unique_ptr<TArRptDM> m_arRpt;
    bool m_shown = false;
    // The dates the list was last loaded for.
    // The dates of the payments shown, and where what they were read from
    // stood at that read.
    ui::ShownFor m_loaded;
};
