/*
 * Builds the parameter dialog for the projects budget-against-actual report. The client and
 * project combos carry tag 1 and are bound by SetDataSourceByTag to the CltId and JobId fields of
 * ParamsDM's parameter record, so what the user picks lands in ParamsDS. filterJobs refills the
 * project list from ParamsDM.JobsTbl whenever the client changes (activated or focus lost) or the
 * open-only box is clicked. View hands the bound ids and the box's state to a new report form. The
 * event filter adds Delete-to-clear on the project combo and Enter-as-Tab on both combos.
 */
#include "views/forms/PrintJobsBudgetVsActualForm.h"

#include "app/KVAcctDM.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/HelpWindow.h"
#include "views/forms/JobsBudgetVsActualRptForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TPrintJobsBudgetVsActualForm::TPrintJobsBudgetVsActualForm(TKVAcctDM &kvacct, QWidget *parent)
    : QDialog(parent), ParamsDM(kvacct.KVAcctDatabase, kvacct.DateMask, this), m_kvacct(kvacct)
{
    // Closing by the window or ExitBtn destroys the dialog, which also destroys its ParamsDM
    // member and the widgets it parents.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Projects Budget vs Actual"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("TPrintJobsBudgetVsActualForm { background: white; }"));
    ui::setHelpContext(this, HelpContext);
    // Both tables must be open before the loops below: the client loop and filterJobs both iterate
    // them.
    ParamsDM.OpenClients();
    ParamsDM.OpenJobs();
    // Created before the first filterJobs call, which reads JobId through ParamsDS.
    ParamsDS = new ui::RecordSource(ParamsDM.ParamsMem, this);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    CltIDCombo = new QComboBox(this);
    CltIDCombo->setObjectName(QStringLiteral("CltIDCombo"));
    CltIDCombo->setMaxVisibleItems(15);
    // Each item shows CltName and carries the client's ID as its data; the binding matches entries
    // on that data.
    for (const Record &r : ParamsDM.ClientsTbl)
        CltIDCombo->addItem(r.text(QStringLiteral("CltName")), r.id(QStringLiteral("ID")));
    // Nothing is shown as chosen until the user picks a client.
    CltIDCombo->setCurrentIndex(-1);
    // Tag 1 is what SetDataSourceByTag looks for when it binds each combo to its data field.
    ui::setTag(CltIDCombo, 1);
    ui::setDataField(CltIDCombo, QStringLiteral("CltId"));
    CltIDCombo->installEventFilter(this);
    JobIDCombo = new QComboBox(this);
    JobIDCombo->setObjectName(QStringLiteral("JobIDCombo"));
    ui::setTag(JobIDCombo, 1);
    ui::setDataField(JobIDCombo, QStringLiteral("JobId"));
    JobIDCombo->installEventFilter(this);
    form->addRow(QStringLiteral("Client:"), CltIDCombo);
    form->addRow(QStringLiteral("Project:"), JobIDCombo);
    layout->addLayout(form);
    OpenJobsCheckBox = new QCheckBox(QStringLiteral("&Open Projects Only"), this);
    OpenJobsCheckBox->setObjectName(QStringLiteral("OpenJobsCheckBox"));
    OpenJobsCheckBox->setChecked(true);
    layout->addWidget(OpenJobsCheckBox);

    auto *buttons = new QHBoxLayout;
    ViewBtn = new QPushButton(QStringLiteral("&View"), this);
    ViewBtn->setDefault(true);
    ViewBtn->setObjectName(QStringLiteral("ViewBtn"));
    ExitBtn = new QPushButton(QStringLiteral("&Close"), this);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    buttons->addStretch();
    buttons->addWidget(ViewBtn);
    buttons->addWidget(ExitBtn);
    layout->addLayout(buttons);

    // The first fill matches the box, which starts checked: open projects of every client, since
    // no client is chosen yet.
    filterJobs(true, std::nullopt);
    // Binding happens after both combos are filled, so the bound values find their entries.
    SetDataSourceByTag(this, ParamsDS, 1);
    connect(CltIDCombo, &QComboBox::activated, this, [this] { suitempCltIDComboExit(); });
    connect(OpenJobsCheckBox, &QCheckBox::clicked, this, [this] { suitempOpenJobsCheckBoxClick(); });
    connect(ViewBtn, &QPushButton::clicked, this, &TPrintJobsBudgetVsActualForm::ViewBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::close);
}

// Read before clear() because clearing empties the combo's current index.
void TPrintJobsBudgetVsActualForm::filterJobs(bool openOnly, std::optional<int> cltId)
{
    const QVariant chosen = ParamsDS->value(QStringLiteral("JobId"));
    // Blocks the combo's signals while the list is emptied and refilled, so its passing index
    // changes are not emitted.
    const QSignalBlocker block(JobIDCombo);
    JobIDCombo->clear();
    for (const Record &r : ParamsDM.JobsTbl) {
        if (openOnly && r.flag(QStringLiteral("Closed")))
            continue;
        // With cltId set, a project is kept only when its CltId matches. For example, cltId 4
        // drops every project whose CltId is not 4.
        if (cltId && r.id(QStringLiteral("CltId")) != *cltId)
            continue;
        JobIDCombo->addItem(r.text(QStringLiteral("JobName")), r.id(QStringLiteral("ID")));
    }
    // The choice stays in the parameters even when the list no longer shows it.
    JobIDCombo->setCurrentIndex(chosen.isNull() ? -1 : JobIDCombo->findData(chosen.toInt()));
}

// The client id comes from the bound record rather than from the combo, and the open-only filter
// follows the box's current state.
void TPrintJobsBudgetVsActualForm::suitempCltIDComboExit()
{
    filterJobs(OpenJobsCheckBox->isChecked(), ParamsDS->record().id(QStringLiteral("CltId")));
}

// A box click ignores the chosen client and lists the projects of every client that pass the
// open-only test.
void TPrintJobsBudgetVsActualForm::suitempOpenJobsCheckBoxClick()
{
    filterJobs(OpenJobsCheckBox->isChecked(), std::nullopt);
}

// Reads the bound parameters at the moment of the click.
void TPrintJobsBudgetVsActualForm::ViewBtnClick()
{
    const Record &p = ParamsDS->record();
    // Parented to the application, not to this dialog, so the report can outlive the dialog
    // closing. Each click creates another report form.
    auto *report = new TJobsBudgetVsActualRptForm(m_kvacct.KVAcctDatabase.db(), AcctContext::from(m_kvacct),
                                                  m_kvacct.CoName, qApp);
    report->PreviewReport(p.id(QStringLiteral("CltId")), p.id(QStringLiteral("JobId")),
                          OpenJobsCheckBox->isChecked());
}

bool TPrintJobsBudgetVsActualForm::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the client combo refilters just as picking from its list does, so a client typed and
    // then tabbed away from still narrows the projects.
    if (watched == CltIDCombo && event->type() == QEvent::FocusOut)
        suitempCltIDComboExit();
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Delete empties both the shown choice and the bound JobId. The event is consumed, so the
        // combo never sees the key.
        if (watched == JobIDCombo && k->key() == Qt::Key_Delete) {
            JobIDCombo->setCurrentIndex(-1);
            ParamsDS->setValue(QStringLiteral("JobId"), QVariant());
            return true;
        }
        // Applies to any watched widget, that is, both combos. Consuming the key keeps it from
        // going on to the combo or the dialog.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_kvacct.EnterAsTab) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
