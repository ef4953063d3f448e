#pragma once

#include "setup/forms/PhonesEditorForm.h"

class PhoneGridWidget;
class PhonesSource;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;

// "Client": one client with its additional phones, opened by the client
// list on a new row or on the list's current client. OK stores the client
// and its phones in one transaction; a failure keeps the dialog open with
// everything as typed and stores nothing.
//
// This is the editor of a single-currency company; the phones are typed in a
// sheet. TEditClientsWithCurrencyForm adds the client's currency and edits
// the phone list in a data grid.
class TEditClientsForm : public TPhonesEditorForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 31100;

    explicit TEditClientsForm(const SetupScreenContext &context, QWidget *parent = nullptr);

    // Both show the dialog modally and return its result.
    int NewClient();
    // A client that is gone is reported and the dialog does not open; one
    // that another user holds raises the lock message.
    int EditClient(qint64 id, const QString &name);

    void OkBtnClick() override;
    void DeletePhoneBtnClick() override;

    bool withCurrency() const { return m_withCurrency; }

    QLineEdit *CltNameEdit;
    QComboBox *CltTypeCombo;
    QCheckBox *ActiveCheckBox;
    QWidget *ModemTab;
    QWidget *BillingTab;
    QWidget *CommentsTab;
    QComboBox *RoundingCombo;
    QComboBox *CurrencyCombo = nullptr; // multi-currency only
    QPlainTextEdit *InvCommentsMemo;
    PhoneGridWidget *PhoneGrid = nullptr; // single currency
    QTableView *PhonesGrid = nullptr;     // multi-currency

protected:
    TEditClientsForm(const SetupScreenContext &context, bool withCurrency, QWidget *parent);

    bool phonesChanged() const override;

private:
    void buildScreen();
    void copyDefaultTerms();
    void showRow();
    void loadPhones();

    bool m_withCurrency;
    PhonesSource *m_phones = nullptr;
};
