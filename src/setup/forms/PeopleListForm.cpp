/*
 * A list window for one reference table of people: a title with New, Edit, Delete and Help links,
 * a read-only single-selection grid, an "Active Only" box and a Close link. It owns its own
 * TSetupDM and picks its table through the design's selector. Rows are copied into a
 * RecordTableModel, which GridSource hands to the tag-1 grid binding. reopen refills the model and
 * places the cursor, the links dispatch to newRecord, editCurrent and deleteCurrent, and the
 * window deletes itself when closed.
 */
#include "setup/forms/PeopleListForm.h"

#include "app/KVAcctDM.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SendKeys.h"
#include "setup/SetupDM.h"
#include "platform/ui/LinkHeader.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The rows a bound grid shows.
class GridSource : public ui::DataSource
{
public:
    // GridSource offers only a model: field values read empty and writes are dropped, so it serves
    // grids, not single-field controls.
    GridSource(db::RecordTableModel *model, QObject *parent) : ui::DataSource(parent), m_model(model) {}
    QVariant value(const QString &) const override { return {}; }
    void setValue(const QString &, const QVariant &) override {}
    QAbstractItemModel *model() const override { return m_model; }

private:
    db::RecordTableModel *m_model;
};

} // namespace

PeopleListForm::PeopleListForm(TKVAcctDM &kvacct, const Design &design, QWidget *parent)
    : QWidget(parent), m_kvacct(kvacct), m_setup(std::make_unique<TSetupDM>(kvacct))
{
    setWindowTitle(design.title);
    ui::setHelpContext(this, design.helpContext);
    // Closing the window also destroys it and its data module.
    setAttribute(Qt::WA_DeleteOnClose);
    m_table = design.table(*m_setup);

    AdvPanel1 = new ui::LinkLabel(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setTextFormat(Qt::RichText);
    const QString &n = design.noun;
    // The title and noun are HTML-escaped so markup characters print as text; a noun of "Vendor"
    // gives "New Vendor", "Edit Vendor" and "Delete Vendor".
    AdvPanel1->setText(QStringLiteral("<b><font size=\"+2\">%1</font></b>&nbsp;&nbsp;&nbsp;"
                                      "<a href=\"new\">New %2</a>&nbsp;&nbsp;<a href=\"edit\">Edit %2</a>&nbsp;&nbsp;"
                                      "<a href=\"delete\">Delete %2</a>&nbsp;&nbsp;<a href=\"help\">Help</a>")
                           .arg(design.title.toHtmlEscaped(), n.toHtmlEscaped()));
    ActiveCheckBox = new QCheckBox(QStringLiteral("Active Only"), this);
    ActiveCheckBox->setObjectName(QStringLiteral("ActiveCheckBox"));
    // Checked at start, but the table's filter is set from the box only when it is clicked.
    ActiveCheckBox->setChecked(true);
    HTMLabel1 = new ui::LinkLabel(QStringLiteral("<a href=\"close\">Close</a>"), this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));

    DataGrid = new QTableView(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is read-only; rows change only through the editor behind the links.
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid->verticalHeader()->hide();
    DataGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    auto *top = new QHBoxLayout;
    top->addWidget(AdvPanel1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ActiveCheckBox);
    bottom->addStretch();
    bottom->addWidget(HTMLabel1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DataGrid, 1);
    layout->addLayout(bottom);

    connect(AdvPanel1, &QLabel::linkActivated, this, &PeopleListForm::AdvPanel1AnchorClick);
    connect(HTMLabel1, &QLabel::linkActivated, this, [this] { HTMLabel1AnchorClick(); });
    connect(ActiveCheckBox, &QCheckBox::clicked, this, [this] { ActiveCheckBoxClick(); });
    connect(DataGrid, &QTableView::doubleClicked, this, [this] { DataGridDblClick(); });
    ui::openRowsOnReturn(DataGrid);
    // Insert and Delete on the grid act as the "new" and "delete" links.
    ui::keysGiveLinks(DataGrid, AdvPanel1,
                      {{Qt::Key_Insert, QStringLiteral("new")}, {Qt::Key_Delete, QStringLiteral("delete")}});

    // FormCreate.
    m_model = new db::RecordTableModel(this);
    m_model->setColumns(design.columns);
    ui::setTag(DataGrid, 1);
    // Only the grid carries tag 1 here, so only it gets the model.
    SetDataSourceByTag(this, new GridSource(m_model, this), 1);
    reopen();
}

PeopleListForm::~PeopleListForm() = default;

SetupTable &PeopleListForm::table() const
{
    return *m_table;
}

void PeopleListForm::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("new")) {
        newRecord();
    } else if (anchor == QLatin1String("edit")) {
        editCurrent();
    } else if (anchor == QLatin1String("delete")) {
        deleteCurrent();
    } else if (anchor == QLatin1String("help")) {
        // The grid takes the focus before F1 is sent; if sending fails, the window's help context
        // is opened directly.
        DataGrid->setFocus();
        if (!SendKey(vk::F1))
            ui::showHelp(ui::helpContext(this));
    }
}

void PeopleListForm::ActiveCheckBoxClick()
{
    // Reloads with the filter applied, then gives the focus back to the grid.
    table().setFiltered(ActiveCheckBox->isChecked());
    reopen();
    DataGrid->setFocus();
}

void PeopleListForm::DataGridDblClick()
{
    editCurrent();
}

void PeopleListForm::HTMLabel1AnchorClick()
{
    close();
}

std::optional<Record> PeopleListForm::currentRow() const
{
    // With no current index, or a row beyond a refilled model, there is no record and nullopt
    // comes back.
    const int row = DataGrid->currentIndex().isValid() ? DataGrid->currentIndex().row() : -1;
    if (row < 0 || row >= m_model->rowCount())
        return std::nullopt;
    return m_model->record(row).toRecord();
}

int PeopleListForm::rowCount() const
{
    return m_model->rowCount();
}

void PeopleListForm::reopen(qint64 id)
{
    // The model is refilled from the table; an empty table leaves the grid with no current row.
    m_model->setRecords(table().rows());
    if (m_model->rowCount() == 0)
        return;
    int row = 0;
    // The row with this ID is selected when one is given and found; otherwise the first row. For
    // example, reopen(42) after posting key 42 lands on that row, unless the filter hides it.
    if (id > 0) {
        const int found = m_model->table().locate({QStringLiteral("ID")}, {id});
        if (found >= 0)
            row = found;
    }
    DataGrid->setCurrentIndex(m_model->index(row, 0));
    DataGrid->selectRow(row);
}

void PeopleListForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Columns are stretched after the base resize, so they use the new width.
    StretchGridColumns(0, DataGrid);
}
