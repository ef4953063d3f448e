#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SetupRowSource;
class SetupTable;
class TKVAcctDM;
class TSetupDM;
namespace db {
class EditBuffer;
}

// The modal editor of one row of a reference table of people, with a data
// module of its own. OK posts the row (a failed post leaves the editor open
// with the row still in edit); Cancel asks "Discard Changes?" only when a
// bound field changed.
class PeopleEditForm : public QDialog
{
    Q_OBJECT
public:
    ~PeopleEditForm() override;

    QPlainTextEdit *CommentsMemo = nullptr;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    void OkBtnClick();
    void CancelBtnClick();

    TSetupDM &setup() const { return *m_setup; }
    // The key of the row the last OK posted (0 before).
    qint64 postedId() const { return m_postedId; }

protected:
    PeopleEditForm(TKVAcctDM &kvacct, SetupTable *(*table)(TSetupDM &), QWidget *parent);

    // Appends a row, gives it `defaults`, and shows the editor modally.
    int runNew(const std::function<void(db::EditBuffer &)> &defaults);
    // Puts the row `id` into edit and shows the editor modally; a row that
    // is gone is reported as "Could not find "<name>" to edit.".
    int runEdit(qint64 id, const QString &name);

    // Shows what no bound control shows, once the row is there.
    virtual void rowLoaded() {}
    // Takes what no bound control writes, just before the post.
    virtual void beforePost() {}
    // A bound line edit for `field` (the binding stops it at its column's
    // width).
    QLineEdit *fieldEdit(const QString &field);
    QPlainTextEdit *memo(const QString &field, const QString &objectName);
    // The choice of currency, by description, storing the currency's ID.
    QComboBox *currencyChoice(const QString &field);
    // OK and Cancel under the fields.
    void addButtons(QGridLayout *grid, int row, int columns);

    TKVAcctDM &kvacct() const { return m_kvacct; }
    SetupTable &table() const { return *m_table; }

    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void bind();
    void finish(int result);

    TKVAcctDM &m_kvacct;
    std::unique_ptr<TSetupDM> m_setup;
    SetupTable *m_table;
    SetupRowSource *m_source = nullptr;
    qint64 m_postedId = 0;
    bool m_closing = false;
};
