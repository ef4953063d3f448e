#pragma once

#include "setup/forms/SetupScreenContext.h"

#include <QDialog>
#include <memory>

class PhoneGridWidget;
class PhonesSource;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class SetupTableSource;

// "Client": one client with its additional phones, opened by the client
// list on a new row or on the list's current client. OK stores the client
// and its phones in one transaction; a failure keeps the dialog open with
// everything as typed and stores nothing.
//
// This is the editor of a single-currency company; the phones are typed in a
// sheet. TEditClientsWithCurrencyForm adds the client's currency and edits
// the phone list in a data grid.
class TEditClientsForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 31100;

    explicit TEditClientsForm(const SetupScreenContext &context, QWidget *parent = nullptr);
    ~TEditClientsForm() override;

    // Both show the dialog modally and return its result.
    int NewClient();
    // A client that is gone is reported and the dialog does not open; one
    // that another user holds raises the lock message.
    int EditClient(qint64 id, const QString &name);

    void OkBtnClick();
    void CancelBtnClick();
    void DateTimeBtnClick();
    void DeletePhoneBtnClick();
    // Every activation starts on "Address / Phones".
    void FormActivate();

    TSetupDM &setupDM() { return *m_setup; }
    bool withCurrency() const { return m_withCurrency; }

    QLineEdit *CltNameEdit;
    QComboBox *CltTypeCombo;
    QCheckBox *ActiveCheckBox;
    QTabWidget *PageControl;
    QWidget *AddressTab;
    QWidget *ModemTab;
    QWidget *BillingTab;
    QWidget *CommentsTab;
    QComboBox *RoundingCombo;
    QComboBox *CurrencyCombo = nullptr; // multi-currency only
    QPlainTextEdit *InvCommentsMemo;
    QPlainTextEdit *CommentsMemo;
    PhoneGridWidget *PhoneGrid = nullptr; // single currency
    QTableView *PhonesGrid = nullptr;     // multi-currency
    QPushButton *DeletePhoneBtn;
    QPushButton *DateTimeBtn;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

protected:
    TEditClientsForm(const SetupScreenContext &context, bool withCurrency, QWidget *parent);

    void reject() override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildScreen();
    void copyDefaultTerms();
    void showRow();
    void loadPhones();
    int runModal();

    SetupScreenContext m_context;
    bool m_withCurrency;
    std::unique_ptr<TSetupDM> m_setup;
    SetupTableSource *m_source = nullptr;
    PhonesSource *m_phones = nullptr;
    qint64 m_postedId = 0;
};
