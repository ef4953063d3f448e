#pragma once

#include "platform/core/Money.h"
#include "platform/db/Record.h"

#include <QDialog>

class TInvoiceDM;
class TFieldSource;
class EditBufferSource;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace db { class MemTable; }

// What one time-log or expense line will bill, changed before the invoice
// is posted. Edits go straight into the line of the screen's data module, so
// its override rules keep amount and tax in step; Cancel puts the line back.
class TOverrideInvoiceLineForm : public QDialog
{
    Q_OBJECT
public:
    QLabel *EmpNameLbl;
    QLineEdit *EmpNameEdit;
    QLabel *DateLbl;
    QLineEdit *DateEdit;
    QPlainTextEdit *DescrMemo;
    // " Original "
    QLabel *QuantityLbl;
    QLineEdit *OrigQuantityEdit, *OrigRateEdit, *OrigAmtEdit, *OrigTaxRateEdit, *OrigTaxAmtEdit;
    // " To Bill "
    QLabel *QuantityBilledLbl;
    QLineEdit *QuantityBilledEdit, *RateBilledEdit, *AmtBilledEdit, *TaxRateBilledEdit, *TaxAmtBilledEdit;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    void OkBtnClick();
    void CancelBtnClick();

protected:
    TOverrideInvoiceLineForm(bool timeLog, QWidget *parent);
    // Finds nothing: -1. Otherwise binds the controls to the row and shows
    // the dialog modally; returns its result.
    int showRow(TInvoiceDM &dm, int row);

    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    db::MemTable &table() const;
    void store(const QString &field, const QVariant &value);
    QString display(const QString &field) const;

    bool m_timeLog;
    TInvoiceDM *m_dm = nullptr;
    int m_row = -1;
    Record m_saved;
    Money m_amtAtOpen;
    Money m_taxAtOpen;
    TFieldSource *m_source = nullptr;
    bool m_closing = false;
};

class TOverrideInvoiceTimeLogForm : public TOverrideInvoiceLineForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 41560;
    explicit TOverrideInvoiceTimeLogForm(QWidget *parent = nullptr);
    int ShowForLine(TInvoiceDM &dm, int timeLogId, const QString &descrStr);
};

class TOverrideInvoiceExpenseForm : public TOverrideInvoiceLineForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 41570;
    explicit TOverrideInvoiceExpenseForm(QWidget *parent = nullptr);
    int ShowForLine(TInvoiceDM &dm, int expenseId, const QString &descrStr, int typeExpense);
};

// The invoice comments, changed before the invoice is posted.
class TOverrideInvoiceCommentsForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 41560;
    explicit TOverrideInvoiceCommentsForm(QWidget *parent = nullptr);

    QPlainTextEdit *DescrMemo;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    int ShowForInvoice(TInvoiceDM &dm);
    void OkBtnClick();
    void CancelBtnClick();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    TInvoiceDM *m_dm = nullptr;
    QString m_saved;
    EditBufferSource *m_source = nullptr;
    bool m_closing = false;
};

// "Type of Invoices": which invoice type suits which client.
class TViewInvoiceTypesMessageForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34510;
    explicit TViewInvoiceTypesMessageForm(QWidget *parent = nullptr);

    QLabel *MessageLabel;
    QPushButton *CloseBtn;
};
