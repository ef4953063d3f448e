#pragma once

#include <QDialog>

class SetupTableSource;
class QPushButton;
class SetupTable;

// A dialog that holds one row of a table in edit or insert from opening to
// OK or Cancel, its controls bound by tag 1. OK posts and closes (a failed
// post keeps the dialog and the row); Cancel asks "Discard Changes?" when
// the row holds changes, and Esc and the close box go the same way.
class RecordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RecordDialog(QWidget *parent = nullptr);
    ~RecordDialog() override;

    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    virtual void OkBtnClick();
    virtual void CancelBtnClick();

protected:
    // Makes the OK and Cancel buttons (call once the other controls exist).
    void makeButtons();
    // Binds the controls to the row the table holds in edit or insert.
    void bindRow(SetupTable &table);
    // Takes what is typed into the bound edits.
    void storeTyped();
    // Posts the row (its key in m_postedId). Once posted, the row is not
    // posted again: OK pressed again after a later step failed goes on from
    // there. False, with the row still in edit and the refusal said at its
    // field, when the data module refuses the row as it stands.
    bool postRow();
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

    SetupTable *m_table = nullptr;
    SetupTableSource *m_source = nullptr;
    bool m_closing = false;
    bool m_posted = false;
    qint64 m_postedId = 0;
};
