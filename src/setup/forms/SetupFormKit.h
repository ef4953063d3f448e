#pragma once

#include "platform/db/RecordTableModel.h"
#include "setup/FieldInfo.h"

#include <QPair>
#include <QString>
#include <QVector>

class QDialog;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;
namespace ui {
class DataSource;
}

// Pieces the reference data dialogs share.
namespace setupforms {

// A white dialog of fixed size with its caption and help context.
void dressDialog(QDialog *dialog, const QString &objectName, const QString &caption, int helpContext);
QPushButton *button(QWidget *parent, const QString &objectName, const QString &caption);
void setBinding(QWidget *control, const QString &objectName, const QString &field);
// An edit or check box bound by tag 1 to a field.
template <class W>
W *bound(QWidget *parent, const QString &objectName, const QString &field)
{
    auto *w = new W(parent);
    setBinding(w, objectName, field);
    return w;
}

// The header of a list screen: links whose targets are the commands
// ("new", "edit", ...), in the order given as (caption, target).
QLabel *linkHeader(QWidget *parent, const QVector<QPair<QString, QString>> &links);

// A read-only grid that selects whole rows.
QTableView *grid(QWidget *parent, const QString &objectName);
// A grid column showing a field as its data set formats it.
db::GridColumn column(const FieldInfo *field, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// Column widths in pixels and centred headings.
void setColumnWidths(QTableView *view, const QVector<int> &widths);
// The current row's ID; 0 without one.
qint64 currentId(QTableView *view, const db::RecordTableModel *model);
// Makes the row with that ID current, else the first row.
void selectId(QTableView *view, const db::RecordTableModel *model, qint64 id);

// What is typed into the bound line edits that are not read-only goes into
// the source (edits store only when left, and OK or Cancel may come first).
// A field of a table with a number type is stored as a number.
void storeTypedTexts(QWidget *form, ui::DataSource *source, const FieldList &fields = {});

// Previews a list report by class name; not yet there: says so.
void previewReport(QWidget *owner, const QString &className);

} // namespace setupforms
