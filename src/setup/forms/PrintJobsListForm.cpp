/*
 * Builds the projects-list dialog and keeps the chosen client and project in the parameter row of
 * its own TParamsDM. Each combo change writes the chosen item's key into ParamsMem. View reads the
 * keys from there, together with the open-only box, and hands them to a new TJobsListRptForm. The
 * combos are filled once, when the dialog is built, from the clients and projects tables.
 */
#include "setup/forms/PrintJobsListForm.h"

#include "app/KVAcctDM.h"
#include "app/ParamsDM.h"
#include "platform/ui/HelpWindow.h"
#include "setup/forms/JobsListRptForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TPrintJobsListForm::TPrintJobsListForm(TKVAcctDM &kvacct, QWidget *parent)
    : QDialog(parent), m_kvacct(kvacct), m_params(std::make_unique<TParamsDM>(kvacct.KVAcctDatabase, false))
{
    setObjectName(QStringLiteral("PrintJobsListForm"));
    setWindowTitle(QStringLiteral("Projects List"));
    // Qt deletes the dialog, and m_params with it, once the dialog closes.
    setAttribute(Qt::WA_DeleteOnClose);
    ui::setHelpContext(this, HelpContext);

    // Sets the object name and returns the widget, so each control is made and named in one line.
    auto named = [this](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    OpenOnlyCheckBox = named(new QCheckBox(QStringLiteral("&Open Projects Only"), this), "OpenOnlyCheckBox");
    OpenOnlyCheckBox->setChecked(true);
    CltIDCombo = named(new QComboBox(this), "CltIDCombo");
    JobIDCombo = named(new QComboBox(this), "JobIDCombo");
    ViewBtn = named(new QPushButton(QStringLiteral("&View"), this), "ViewBtn");
    CloseBtn = named(new QPushButton(QStringLiteral("&Close"), this), "CloseBtn");
    // Enter presses View.
    ViewBtn->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(OpenOnlyCheckBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Client:"), this), 1, 0);
    grid->addWidget(CltIDCombo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Project:"), this), 2, 0);
    grid->addWidget(JobIDCombo, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ViewBtn);
    buttons->addWidget(CloseBtn);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // The parameter row starts empty: no client, no project.
    m_params->ParamsMem.setValue(QStringLiteral("CltId"), 0);
    m_params->ParamsMem.setValue(QStringLiteral("JobId"), 0);
    m_params->OpenClients();
    m_params->OpenJobs();
    // The blank first item carries key 0, matching the empty parameter row set above.
    CltIDCombo->addItem(QString(), 0);
    for (const Record &r : m_params->ClientsTbl)
        CltIDCombo->addItem(r.text(QStringLiteral("CltName")), r.value(QStringLiteral("ID")));
    // The open projects of every client; a project never marked counts as open.
    JobIDCombo->addItem(QString(), 0);
    for (const Record &r : m_params->JobsTbl)
        if (!r.flag(QStringLiteral("Closed")))
            JobIDCombo->addItem(r.text(QStringLiteral("JobName")), r.value(QStringLiteral("ID")));

    auto store = [this](QComboBox *combo, const char *field) {
        // Stores the key of the chosen item, 0 for the blank one.
        m_params->ParamsMem.setValue(QString::fromLatin1(field), combo->currentData().toInt());
    };
    connect(CltIDCombo, &QComboBox::currentIndexChanged, this, [this, store] { store(CltIDCombo, "CltId"); });
    connect(JobIDCombo, &QComboBox::currentIndexChanged, this, [this, store] { store(JobIDCombo, "JobId"); });
    connect(ViewBtn, &QPushButton::clicked, this, &TPrintJobsListForm::ViewBtnClick);
    // Close only rejects; the delete-on-close set above does the rest.
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TPrintJobsListForm::~TPrintJobsListForm() = default;

void TPrintJobsListForm::ViewBtnClick()
{
    auto *report = new TJobsListRptForm(m_kvacct.KVAcctDatabase.db(), m_kvacct.CoName);
    // The keys come from ParamsMem, not from the combos, so they are the last keys the combos
    // wrote.
    report->ShowReport(m_params->ParamsMem.id(QStringLiteral("CltId")), m_params->ParamsMem.id(QStringLiteral("JobId")),
                       OpenOnlyCheckBox->isChecked());
}
