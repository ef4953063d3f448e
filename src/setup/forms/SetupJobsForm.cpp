/*
 * Builds the docked "Projects" list and runs its commands. requery() reloads the grid from the
 * setup data module, using the "Open Projects Only" box as the filter, and selects a given project
 * or else the first row. Header links, double-click, Return, Insert and Delete all lead to the
 * slots below. Each slot that opens an editor or deletes a row calls requery afterwards, so the
 * grid always shows what was just saved. Before an editor opens, the currency mode is read again
 * from m_multiCurrencyNow when one is set.
 */
#include "setup/forms/SetupJobsForm.h"

#include "app/forms/ScreenRegistry.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SendKeys.h"
#include "setup/forms/EditJobsWithCurrencyForm.h"
#include "platform/ui/LinkHeader.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The anchor becomes the href that AdvPanel1AnchorClick compares against, so the two sets of
// strings must match.
QString anchorLink(const char *anchor, const char *text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(QLatin1String(anchor), QLatin1String(text));
}

} // namespace

TSetupJobsForm::TSetupJobsForm(const SetupContext &context, bool multiCurrency, QWidget *parent)
    : QWidget(parent), m_setup(std::make_unique<TSetupDM>(context)), m_context(context),
      m_multiCurrency(multiCurrency), m_model(new db::RecordTableModel(this))
{
    setObjectName(QStringLiteral("SetupJobsForm"));
    setWindowTitle(QStringLiteral("Projects"));
    setProperty("helpContext", HelpContext);

    // The anchors "newproject", "editproject", "deleteproject", "timelog" and "help" are the
    // commands dispatched in AdvPanel1AnchorClick, and Insert and Delete give two of them below.
    AdvPanel1 = new ui::LinkLabel(QStringList{anchorLink("newproject", "New Project"), anchorLink("editproject", "Edit Project"),
                                       anchorLink("deleteproject", "Delete Project"), anchorLink("timelog", "Log Time"),
                                       anchorLink("help", "Help")}
                               .join(QStringLiteral("&nbsp;&nbsp;&nbsp;")),
                           this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setTextFormat(Qt::RichText);
    HTMLabel1 = new ui::LinkLabel(anchorLink("close", "Close"), this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    OpenJobsCheckBox = new QCheckBox(QStringLiteral("Open Projects Only"), this);
    OpenJobsCheckBox->setObjectName(QStringLiteral("OpenJobsCheckBox"));
    // The box starts checked, so the first requery lists open projects only.
    OpenJobsCheckBox->setChecked(true);

    const SetupQuery &q = m_setup->SelectJobsQry;
    // The FieldInfo is copied into the format closure, so each cell formats from its own copy of
    // the field and not through the pointer into the query. A null field pointer for a name the
    // query lacks would be dereferenced here.
    auto column = [&q](const char *field, Qt::Alignment align) {
        const FieldInfo *f = q.field(QLatin1String(field));
        db::GridColumn c(f->name, f->displayLabel(), align | Qt::AlignVCenter);
        const FieldInfo info = *f;
        c.format = [info](const db::Row &r) { return info.displayText(r.value(info.name)); };
        return c;
    };
    m_model->setColumns({column("CltName", Qt::AlignLeft), column("JobName", Qt::AlignLeft),
                         column("Closed", Qt::AlignHCenter), column("BillingAmt", Qt::AlignRight),
                         column("AmtBilled", Qt::AlignRight)});
    DataGrid = new QTableView(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setModel(m_model);
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid->verticalHeader()->hide();
    DataGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QFont bold = DataGrid->horizontalHeader()->font();
    bold.setBold(true);
    DataGrid->horizontalHeader()->setFont(bold);
    // There is one width for each of the five columns set above, in the same order: client,
    // project, closed, billing amount and amount billed.
    const int widths[] = {168, 203, 52, 60, 57};
    for (int i = 0; i < 5; ++i)
        DataGrid->setColumnWidth(i, widths[i]);
    // A client's and a project's names run to several lines.
    FitVisibleRowsToText(DataGrid);

    auto *header = new QHBoxLayout;
    header->addWidget(AdvPanel1, 1);
    header->addWidget(OpenJobsCheckBox);
    header->addWidget(HTMLabel1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(header);
    main->addWidget(DataGrid, 1);

    connect(AdvPanel1, &QLabel::linkActivated, this, &TSetupJobsForm::AdvPanel1AnchorClick);
    connect(HTMLabel1, &QLabel::linkActivated, this, [this] { close(); });
    connect(OpenJobsCheckBox, &QCheckBox::clicked, this, &TSetupJobsForm::OpenJobsCheckBoxClick);
    connect(DataGrid, &QTableView::doubleClicked, this, [this] { EditCurrentProject(); });
    ui::openRowsOnReturn(DataGrid);
    ui::keysGiveLinks(DataGrid, AdvPanel1,
                      {{Qt::Key_Insert, QStringLiteral("newproject")}, {Qt::Key_Delete, QStringLiteral("deleteproject")}});

    // This fills the grid once at construction, with no project to select, so the first row
    // becomes current.
    requery();
}

TSetupJobsForm::~TSetupJobsForm() = default;

int TSetupJobsForm::currentRow() const
{
    // An empty list gives -1, which every command that needs a row treats as "do nothing".
    if (m_model->rowCount() == 0)
        return -1;
    const int row = DataGrid->currentIndex().row();
    // When rows exist but none is current, row 0 is used, so a command never falls on an invalid
    // index.
    return row < 0 ? 0 : row;
}

void TSetupJobsForm::requery(qint64 jobId)
{
    m_model->setRecords(m_setup->SelectJobs(OpenJobsCheckBox->isChecked()));
    int row = 0;
    // The search only runs for a positive jobId. For example, requery(42) selects the row whose
    // JobId is 42, and requery() or an ID that is no longer listed leaves row at 0.
    for (int i = 0; jobId > 0 && i < m_model->rowCount(); ++i) {
        if (m_model->record(i).integer(QStringLiteral("JobId")) == jobId) {
            row = i;
            break;
        }
    }
    if (m_model->rowCount() > 0)
        DataGrid->setCurrentIndex(m_model->index(row, 0));
}

void TSetupJobsForm::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("newproject"))
        NewProject();
    else if (anchor == QLatin1String("editproject"))
        EditCurrentProject();
    else if (anchor == QLatin1String("deleteproject"))
        DeleteCurrentProject();
    else if (anchor == QLatin1String("timelog"))
        LogTime();
    else if (anchor == QLatin1String("help")) {
        // Focus moves to the grid first, so the simulated F1 is delivered there.
        DataGrid->setFocus();
        SendKey(vk::F1);
    }
}

void TSetupJobsForm::EditCurrentProject()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const Record r = m_model->record(row).toRecord();
    const qint64 jobId = r.integer(QStringLiteral("JobId"));
    // When a source is set, the currency mode is taken again, because the company may have
    // switched it since the view opened.
    if (m_multiCurrencyNow)
        m_multiCurrency = m_multiCurrencyNow();
    {
        // The inner scope destroys the editor before requery runs, so the list is read after the
        // dialog has finished.
        TEditJobsWithCurrencyForm dialog(m_context, m_multiCurrency, this);
        dialog.EditProject(jobId, r.text(QStringLiteral("JobName")));
    }
    // The edited project is selected again after the reload.
    requery(jobId);
}

void TSetupJobsForm::DeleteCurrentProject()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const Record r = m_model->record(row).toRecord();
    const QString name = r.text(QStringLiteral("JobName"));
    if (!ui::Messages::confirm(QStringLiteral("Delete \"") + name + QStringLiteral("\"?")))
        return;
    // The row is removed through the setup data module, and the following requery then moves the
    // selection to the first row.
    m_setup->DeleteJob(r.integer(QStringLiteral("JobId")), name);
    requery();
}

void TSetupJobsForm::NewProject()
{
    if (m_multiCurrencyNow)
        m_multiCurrency = m_multiCurrencyNow();
    {
        TEditJobsWithCurrencyForm dialog(m_context, m_multiCurrency, this);
        dialog.NewProject();
    }
    requery();
}

void TSetupJobsForm::LogTime()
{
    const int row = currentRow();
    // Without a current row, an empty Record is used, so the time editor still opens with no
    // client or project chosen.
    const Record r = row >= 0 ? m_model->record(row).toRecord() : Record();
    const int cltId = int(r.integer(QStringLiteral("CltID")));
    const int jobId = int(r.integer(QStringLiteral("JobId")));
    const QString className = QStringLiteral("TEditBillingTimeForm");
    QObject *screen = ScreenRegistry::instance().create(className);
    // The QPointer becomes null if the dialog deletes itself while NewTimeLogForProject runs, so
    // the delete below then has no effect.
    QPointer<QDialog> dialog = qobject_cast<QDialog *>(screen);
    // When no screen is registered under that name, or the object it creates is not a QDialog,
    // that object is discarded and the user is told the command is unavailable.
    if (!dialog) {
        delete screen;
        ui::Messages::show(QStringLiteral("\"Log Time\" is not available yet."), QStringLiteral("Not Available"),
                           ui::MsgIcon::Information, QMessageBox::Ok);
        return;
    }
    ui::setFormClassName(dialog, className);
    // This is a by-name call through the meta-object system, so the target must declare
    // NewTimeLogForProject(int, QString, int) as invokable or the call does nothing.
    QMetaObject::invokeMethod(dialog, "NewTimeLogForProject", Q_ARG(int, cltId),
                              Q_ARG(QString, r.text(QStringLiteral("JobName"))), Q_ARG(int, jobId));
    delete dialog.data();
    requery(jobId);
}

void TSetupJobsForm::OpenJobsCheckBoxClick()
{
    requery();
    // Focus goes back to the grid, so the keyboard commands work right after the filter is
    // toggled.
    DataGrid->setFocus();
}

void TSetupJobsForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize spreads the grid's spare width over its columns again.
    StretchGridColumns(0, DataGrid);
}
