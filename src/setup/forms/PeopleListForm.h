#pragma once

#include "platform/db/Record.h"
#include "platform/db/RecordTableModel.h"

#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QTableView;
class SetupTable;
class TKVAcctDM;
class TSetupDM;

// The docked list of a reference table of people (employees, vendors): a
// header of links, an "Active Only" box, a grid in name order and a Close
// link. The editor is a modal dialog with its own data module; the two meet
// only in the table, so the list reads it again after every editor session.
class PeopleListForm : public QWidget
{
    Q_OBJECT
public:
    ~PeopleListForm() override;

    QLabel *AdvPanel1;
    QCheckBox *ActiveCheckBox;
    QLabel *HTMLabel1;
    QTableView *DataGrid;

    // "new", "edit", "delete" and "help".
    void AdvPanel1AnchorClick(const QString &anchor);
    void ActiveCheckBoxClick();
    void DataGridDblClick();
    void HTMLabel1AnchorClick();

    // The grid's current row; nothing on an empty list.
    std::optional<Record> currentRow() const;
    int rowCount() const;
    // Reads the table again and moves to the row `id`, else to the first.
    void reopen(qint64 id = 0);

protected:
    struct Design
    {
        QString title;
        QString noun; // "Employee": "New Employee", "Edit Employee", ...
        int helpContext = 0;
        SetupTable *(*table)(TSetupDM &) = nullptr;
        QVector<db::GridColumn> columns;
    };
    PeopleListForm(TKVAcctDM &kvacct, const Design &design, QWidget *parent);

    virtual void newRecord() = 0;
    virtual void editCurrent() = 0;
    virtual void deleteCurrent() = 0;

    SetupTable &table() const;
    TSetupDM &setup() const { return *m_setup; }
    TKVAcctDM &kvacct() const { return m_kvacct; }

    void resizeEvent(QResizeEvent *event) override;

private:
    TKVAcctDM &m_kvacct;
    std::unique_ptr<TSetupDM> m_setup;
    SetupTable *m_table = nullptr;
    db::RecordTableModel *m_model = nullptr;
};
