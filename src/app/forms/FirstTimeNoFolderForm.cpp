#include "app/forms/FirstTimeNoFolderForm.h"

#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/Guarded.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFirstTimeNoFolderForm::TFirstTimeNoFolderForm(TKVAcctDM &kv, QWidget *parent) : QDialog(parent), m_kv(kv)
{
    setObjectName(QStringLiteral("FirstTimeNoFolderForm"));
    setWindowTitle(QStringLiteral("Welcome"));
    ui::setHelpContext(this, HelpContext);
    setModal(true);

    auto *welcome = new QLabel(QStringLiteral("Welcome to Korvel Project Billing(tm)"), this);
    welcome->setObjectName(QStringLiteral("WelcomeLabel"));
    QFont big = welcome->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    welcome->setFont(big);
    auto *explain = new QLabel(QStringLiteral("Work with the sample company to look around the program first, "
                                              "or set up your own company and start entering your data."),
                               this);
    explain->setObjectName(QStringLiteral("ChoiceLabel"));
    explain->setWordWrap(true);

    m_sample = new QRadioButton(this);
    m_sample->setObjectName(QStringLiteral("SampleDataRadioBtn"));
    m_setup = new QRadioButton(this);
    m_setup->setObjectName(QStringLiteral("SetupCompanyRadioBtn"));
    auto *sampleLabel = new QLabel(QStringLiteral("<B>Work with Sample Data</B>"), this);
    auto *setupLabel = new QLabel(QStringLiteral("<B>Setup your Company</B>"), this);
    sampleLabel->setBuddy(m_sample);
    setupLabel->setBuddy(m_setup);
    m_sample->setChecked(true);

    m_companyFolder = new QLineEdit(kv.CompanyFolderName, this);
    m_companyFolder->setObjectName(QStringLiteral("CompanyFolderEdit"));
    m_companyFolder->setVisible(false);

    auto *overview = new QLabel(QStringLiteral("<a href=\"#\">Overview</a>"), this);
    overview->setObjectName(QStringLiteral("OverviewLabel"));
    connect(overview, &QLabel::linkActivated, this, [] { ui::HelpWindow::open()->showTopic(HelpContext); });

    auto *help = new QPushButton(QStringLiteral("Help (F1)"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    connect(help, &QPushButton::clicked, this, [] { ui::HelpWindow::open()->showTopic(HelpContext); });
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    connect(cancel, &QPushButton::clicked, this, &TFirstTimeNoFolderForm::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(welcome);
    layout->addWidget(explain);
    for (auto [radio, label] : {std::pair{m_sample, sampleLabel}, std::pair{m_setup, setupLabel}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(radio);
        row->addWidget(label);
        row->addStretch();
        layout->addLayout(row);
    }
    layout->addWidget(overview);
    layout->addWidget(m_companyFolder);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void TFirstTimeNoFolderForm::OkBtnClick()
{
    Completed = true;
    const bool sample = m_sample->isChecked();
    {
        ui::BusyCursor busy;
        m_kv.CompanyFolderName = m_companyFolder->text();
        TCompanyDM(m_kv).CreateFirstCompany(sample);
    }
    if (sample)
        ui::Messages::info(QStringLiteral("Sample data has been added.\r\n\r\nThe sample data contains dates from 2008"),
                           QStringLiteral("Sample Data"));
    // "User Preferences", once that screen is part of the program.
    const QString preferences = QStringLiteral("TSetPreferencesForm");
    // A dialog that frees itself on close is gone after its run.
    QPointer<QObject> screen = ScreenRegistry::instance().create(preferences);
    if (auto *dialog = qobject_cast<QDialog *>(screen)) {
        ui::setFormClassName(dialog, preferences);
        ui::execModal(dialog);
    }
    delete screen.data();
    done(QDialog::Accepted);
}

void TFirstTimeNoFolderForm::reject()
{
    Completed = false;
    QDialog::reject();
}
