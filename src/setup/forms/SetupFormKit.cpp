/*
 * Helpers that set up the setup dialogs. They dress a dialog, create buttons, link headers, grids
 * and columns, map between grid rows and record IDs, store typed texts back into a data source,
 * and open reports by class name. The ID helpers treat the "ID" field as the key of each row and 0
 * as "no row".
 */
#include "setup/forms/SetupFormKit.h"

#include "platform/ui/WindowOpening.h"

#include "app/KVAcctUtils.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/LinkHeader.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>

namespace setupforms {

void dressDialog(QDialog *dialog, const QString &objectName, const QString &caption, int helpContext)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(caption);
    dialog->setProperty("helpContext", helpContext);
    // The window is fixed in size and has only a close button in its title bar.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    // Needed so the white Window colour set below is actually painted behind the dialog.
    dialog->setAutoFillBackground(true);
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(pal);
}

QPushButton *button(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    // With auto-default off, a button does not become the default just by having focus; only an
    // explicit setDefault does that.
    b->setAutoDefault(false);
    return b;
}

void setBinding(QWidget *control, const QString &objectName, const QString &field)
{
    control->setObjectName(objectName);
    // Tag 1 together with a data field marks the control as bound to that field.
    ui::setTag(control, 1);
    ui::setDataField(control, field);
}

QLabel *linkHeader(QWidget *parent, const QVector<QPair<QString, QString>> &links)
{
    QStringList parts;
    for (const auto &[caption, target] : links)
        parts << QStringLiteral("<a href=\"%1\">%2</a>").arg(target, caption.toHtmlEscaped());
    auto *header = new ui::LinkLabel(parts.join(QStringLiteral(" &nbsp; ")), parent);
    header->setObjectName(QStringLiteral("HeaderPanel"));
    return header;
}

QTableView *grid(QWidget *parent, const QString &objectName)
{
    auto *view = new QTableView(parent);
    view->setObjectName(objectName);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::tabLeavesGrid(view);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return view;
}

db::GridColumn column(const FieldInfo *field, Qt::Alignment alignment)
{
    db::GridColumn c(field->name, field->displayLabel(), alignment);
    // A copy of the field description is captured, so the formatter does not rely on `field`
    // staying valid after this call.
    const FieldInfo info = *field;
    c.format = [info](const db::Row &r) { return info.displayText(r.value(info.name)); };
    return c;
}

void setColumnWidths(QTableView *view, const QVector<int> &widths)
{
    // Width i goes to column i; for example {204, 230, 95} sets the first three columns.
    for (int i = 0; i < widths.size(); ++i)
        view->setColumnWidth(i, widths.at(i));
    // The designed widths, wider where a heading needs it.
    FitColumnHeadings(view->horizontalHeader());
}

qint64 currentId(QTableView *view, const db::RecordTableModel *model)
{
    const QModelIndex index = view->currentIndex();
    // An invalid index, or one past the model's rows, gives 0.
    if (!index.isValid() || index.row() >= model->rowCount())
        return 0;
    return model->record(index.row()).integer(QStringLiteral("ID"));
}

void selectId(QTableView *view, const db::RecordTableModel *model, qint64 id)
{
    if (model->rowCount() == 0)
        return;
    // locate gives a negative row when no record has this ID, for example for id 0, and row 0 is
    // then used.
    int row = model->table().locate({QStringLiteral("ID")}, {id});
    if (row < 0)
        row = 0;
    // Both calls are made, so the row is current for the keyboard and also shown as selected.
    view->setCurrentIndex(model->index(row, 0));
    view->selectRow(row);
}

void storeTypedTexts(QWidget *form, ui::DataSource *source, const FieldList &fields)
{
    // findChildren searches all descendants, so line edits inside nested widgets are covered too.
    for (QLineEdit *edit : form->findChildren<QLineEdit *>()) {
        const QString field = ui::dataField(edit);
        // Only editable line edits that are bound to a field of this same source are stored.
        if (field.isEmpty() || edit->isReadOnly() || ui::boundSource(edit) != source)
            continue;
        // A refused entry stays on the screen; it is not the field's value.
        if (ui::entryRefused(edit))
            continue;
        const FieldInfo *info = findField(fields, field);
        try {
            // Numbers read the one way every number field reads them.
            source->setValue(field, info ? TypedValue(info->type, edit->text(), info->shownDecimals())
                                         : QVariant(edit->text()));
        } catch (const std::exception &) {
            continue; // the commands refuse it where it was typed first
        }
    }
}

void previewReport(QWidget *owner, const QString &className)
{
    // Returns null when no screen is registered under this class name.
    QObject *report = ScreenRegistry::instance().create(className);
    if (!report) {
        ui::Messages::info(QStringLiteral("\"Print\" is not available yet."), QStringLiteral("Not Available"));
        return;
    }
    // Giving an unowned report this owner means it is destroyed along with the owner.
    if (!report->parent())
        report->setParent(owner);
    // Preview is called by name through the meta-object system; if the object has no such
    // invokable method, nothing runs.
    QMetaObject::invokeMethod(report, "Preview");
}

} // namespace setupforms
