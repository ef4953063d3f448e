#pragma once

#include "platform/db/RecordTableModel.h"

#include <QWidget>

class QLabel;
class QTableView;
class QVBoxLayout;

// A reference list docked in the main window: a header with the title and
// its command links, the "Close" link and a grid of rows, one whole row
// selected. Double-click or Enter in the grid edits the current row, Insert
// and Delete give the "new" and "delete" links; the grid's spare width is
// spread over its columns.
class SetupListView : public QWidget
{
    Q_OBJECT
public:
    struct Link
    {
        QString caption;
        QString anchor;
    };

    QLabel *AdvPanel1;
    QLabel *HTMLabel1;
    QTableView *DataGrid;

    // A header link ("help", "refresh" and the list's own commands). Errors
    // the commands do not catch end in the application's error box.
    void AdvPanel1AnchorClick(const QString &anchor);
    void HTMLabel1AnchorClick(const QString &anchor);
    void DataGridDblClick();

    // The current row's record; an empty record when the list is empty.
    Record currentRecord() const;
    int rowCount() const;
    // Moves to the row whose `ID` is `id` (the first row when none has it).
    void locate(qint64 id);

protected:
    SetupListView(const QString &title, const QVector<Link> &links, int helpContext, QWidget *parent);

    void setColumns(const QVector<db::GridColumn> &columns);
    // Shows `rows` and moves to the row of `id` (0: the first row).
    void showRows(const RecordSet &rows, qint64 id = 0);
    QVBoxLayout *body() const { return m_body; }

    virtual void anchorClick(const QString &anchor) = 0;
    virtual void editCurrent() = 0;
    virtual void refresh() = 0;

    void resizeEvent(QResizeEvent *event) override;

private:
    db::RecordTableModel *m_model;
    QVBoxLayout *m_body;
};
