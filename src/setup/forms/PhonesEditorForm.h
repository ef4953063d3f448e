#pragma once

#include "setup/SetupTable.h"
#include "setup/forms/SetupScreenContext.h"

#include <QDialog>
#include <memory>

class QFormLayout;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class SetupTableSource;

// What the client and the contact editors share: one row of a setup table
// with its additional phones; an "Address / Phones" page that every
// activation starts on; a Date/Time stamp for the comments; Cancel (Esc and
// the close box too) that asks before dropping changes; Enter as Tab when
// the user prefers it. A row left in edit gives its lock back.
class TPhonesEditorForm : public QDialog
{
    Q_OBJECT
public:
    ~TPhonesEditorForm() override;

    virtual void OkBtnClick() = 0;
    void CancelBtnClick();
    void DateTimeBtnClick();
    virtual void DeletePhoneBtnClick() = 0;
    // Every activation starts on "Address / Phones".
    void FormActivate();

    TSetupDM &setupDM() { return *m_setup; }

    QTabWidget *PageControl;
    QWidget *AddressTab;
    QPlainTextEdit *CommentsMemo;
    QPushButton *DeletePhoneBtn;
    QPushButton *DateTimeBtn;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

protected:
    // `table`: the TSetupDM table of the rows edited.
    TPhonesEditorForm(const SetupScreenContext &context, SetupTable TSetupDM::*table, QWidget *parent);

    // Phones typed or deleted since the row was shown.
    virtual bool phonesChanged() const = 0;

    // The five address lines, the main phone and the fax number of the row.
    void addAddressRows(QFormLayout *address, QWidget *tab);
    // The Date/Time button and the comments memo it stamps.
    void makeCommentsControls(QWidget *parent);
    void makeOkCancel();
    void connectButtons();

    SetupTable &table() { return (*m_setup).*m_table; }
    int runModal();

    void reject() override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    SetupScreenContext m_context;
    std::unique_ptr<TSetupDM> m_setup;
    SetupTable TSetupDM::*m_table;
    SetupTableSource *m_source = nullptr;
    qint64 m_postedId = 0;
};
