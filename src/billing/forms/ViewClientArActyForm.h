#pragma once

#include "app/ParamsDM.h"
#include "billing/forms/ArViewBase.h"

#include <QDate>
#include "platform/ui/ShownFor.h"

class QComboBox;
namespace ui {
class DateEdit;
}
class QToolButton;
namespace ui { class RecordSource; }

// "Client A/R Activity": one client's receivable activity over a date range
// (1 January of this year to today when opened). It is the multi-currency
// member (its currency column, what reloads it) while the switch is on,
// whichever member it was opened as.
class TViewClientArActyForm : public TArViewBase
{
    Q_OBJECT
public:
    explicit TViewClientArActyForm(const ArContext &context) : TViewClientArActyForm(context, false) {}
    ~TViewClientArActyForm() override;

    TParamsDM ParamsDM;
    ui::RecordSource *ParamsDS;
    QComboBox *CltIDCombo;
    ui::DateEdit *FromDateEdit;
    QToolButton *FromDateBtn;
    ui::DateEdit *ThruDateEdit;
    QToolButton *ThruDateBtn;
    QTableView *ActivityGrid;

    Q_INVOKABLE void ShowFor(int cltId);
    void Reload();
    void AdvPanel1AnchorClick(const QString &anchor) override;

protected:
    TViewClientArActyForm(const ArContext &context, bool withCurrency);
    void shapeForCurrencies() override;
    void rereadKeepingPlace() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDate param(const QString &field) const;
    void trigger();
    // The client and dates the activity was last read for.
    QVariantList shownFor() const;
    ui::ShownFor m_shown;
    bool m_read = false;
};

class TViewClientArActyWithCurrencyForm : public TViewClientArActyForm
{
    Q_OBJECT
public:
    explicit TViewClientArActyWithCurrencyForm(const ArContext &context) : TViewClientArActyForm(context, true) {}
};
