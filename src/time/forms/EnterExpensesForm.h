#pragma once

#include "time/forms/ItemListView.h"

class TExpensesDM;
class TFieldSource;

// The list of employee expenses or of vendor purchases: the items of a date
// range, narrowed by the filter, in one of the view's orders with a subtotal
// after each group and the final total. Amounts only, no hours.
class TExpenseListView : public TItemListView
{
    Q_OBJECT
public:
    enum Party { EmployeeParty, VendorParty };
    static const QStringList &SortItems(Party party);
    static QString SortFields(Party party, int sortBy);

    ~TExpenseListView() override;

    TExpensesDM &expensesDM() const { return *m_dm; }
    static constexpr int DescrCol = 4;
    static constexpr int AmountCol = 5;
    static constexpr int InvNoCol = 6;

    void RefreshItems();
    void UpdateFilterText();
    void NewExpense();
    void EditSelectedExpense();
    void DeleteSelectedExpense();
    void ShowFilter();
    void ExportExpenses();

protected:
    TExpenseListView(TKVAcctDM &kvacct, Party party, QWidget *parent);

    void Reload() override { RefreshItems(); }
    void NewItem() override { NewExpense(); }
    void EditSelected() override { EditSelectedExpense(); }
    void DeleteSelected() override { DeleteSelectedExpense(); }
    void ShowFilterDialog() override { ShowFilter(); }
    void ExportItems() override { ExportExpenses(); }
    void SortChanged(int index) override;
    void ShowForCurrencies() override;

private:
    struct Sums;
    bool vendor() const { return m_party == VendorParty; }
    QString partyField() const;
    bool IsNewGroup(const Record &row, const Sums &s) const;
    void AddGroupTotalRow(Rows &rows, Sums &s);
    void AddFinalTotalRow(Rows &rows, const Sums &s);
    // The grid made from the selected rows as they stand.
    void showSelection();
    // The selected item's row of the selection, or none.
    const Record *selectedItem() const;
    const RecordSet &selection() const;
    void remember(int sortBy = -1);

    Party m_party;
    TExpensesDM *m_dm;
    TFieldSource *m_hdr;
};

// "Employee Expenses".
class TEnterExpensesForm : public TExpenseListView
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 41000;
    explicit TEnterExpensesForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TExpenseListView(kvacct, EmployeeParty, parent)
    {
    }
    // The expense editor calls this after a save.
    Q_INVOKABLE void RefreshExpenses() { RefreshItems(); }
};

// "Vendor Expenses".
class TEnterVendorExpensesForm : public TExpenseListView
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 41060;
    explicit TEnterVendorExpensesForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TExpenseListView(kvacct, VendorParty, parent)
    {
    }
    Q_INVOKABLE void RefreshVendorExpenses() { RefreshItems(); }
};
