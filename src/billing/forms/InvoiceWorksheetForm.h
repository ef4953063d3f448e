#pragma once

#include <QDate>
#include <QWidget>
#include <memory>
#include "platform/ui/ShownFor.h"

class QComboBox;
namespace ui {
class DateEdit;
}
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TCellGrid;
class TInvViewsDM;
class TKVAcctDM;
class TParamsDM;
class TPrintObject;
class TWorksheetOutput;

// "Unbilled Time and Expenses": the unbilled time logs and expenses dated on
// or before a cutoff, summed per client, project and task in each client's
// currency, with a grand total; printed, exported, and opened per client.
// Docked in the main window, or shown as a modal window of its own.
class TInvoiceWorksheetForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 49500;
    static constexpr int CltIdCol = 5;

    explicit TInvoiceWorksheetForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TInvoiceWorksheetForm() override;

    void RefreshWorksheet();
    void PrintWorksheet();
    void ExportWorksheet();
    void ViewClientDetail();

    void AdvPanel1AnchorClick(const QString &anchor);
    QString AdvPanel1AnchorHint(const QString &anchor) const;
    QDate Cutoff() const;

    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    ui::DateEdit *CutoffDateEdit;
    QToolButton *CutoffDateBtn;
    QComboBox *TotalByComboBox;
    TCellGrid *DataGrid;
    QPlainTextEdit *DescrMemo;
    TPrintObject *prn;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ui::ShownFor m_shown;
    void walk(TWorksheetOutput &out);

    TKVAcctDM &m_kvacct;
    TInvViewsDM *m_views;
    TParamsDM *m_params;
    std::unique_ptr<TPrintObject> m_prn;
    bool m_closing = false;
};
