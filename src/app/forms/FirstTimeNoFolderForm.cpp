/*
 * Runs the first-start choice: sample data, an empty company of one's own, or moving a company of
 * this computer to the server. The move option appears only when a server is set and some company
 * here is not yet on it. The choice is acted on only in OkBtnClick, which sets Completed, closes
 * as accepted and, after a new company, opens the preferences screen if one can be made; Cancel
 * leaves Completed false. The company folder name travels through a hidden line edit that starts
 * with kv.CompanyFolderName and writes back to it.
 */
#include "app/forms/FirstTimeNoFolderForm.h"

#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/Guarded.h"
#include "app/forms/MoveCompany.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Errors.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/LinkHeader.h"

#include <QComboBox>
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

    // With a server set, a company of this computer may go there instead:
    // offered only while there is one that is not there yet.
    if (kv.UsesServer()) {
        // A KorvelError while listing leaves the list empty, which hides the move choice below.
        try {
            m_movable = TCompanyDM(kv).MovableCompanies();
        } catch (const KorvelError &) {
        }
    }
    m_move = new QRadioButton(this);
    m_move->setObjectName(QStringLiteral("MoveCompanyRadioBtn"));
    auto *moveLabel = new QLabel(QStringLiteral("<B>Move a Company to the Server</B>"), this);
    moveLabel->setBuddy(m_move);
    m_companyToMove = new QComboBox(this);
    m_companyToMove->setObjectName(QStringLiteral("CompanyToMoveCombo"));
    for (const Record &r : std::as_const(m_movable))
        m_companyToMove->addItem(movecompany::choiceText(r));
    m_companyToMove->setEnabled(false);
    // The combo box is enabled only while the move choice is selected.
    connect(m_move, &QRadioButton::toggled, m_companyToMove, &QComboBox::setEnabled);

    auto *overview = new ui::LinkLabel(QStringLiteral("<a href=\"#\">Overview</a>"), this);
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
    // The handler is wrapped by guarded, so an exception from creating or moving a company shows
    // the error box and leaves this dialog open.
    connect(ok, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    connect(cancel, &QPushButton::clicked, this, &TFirstTimeNoFolderForm::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(welcome);
    layout->addWidget(explain);
    for (auto [radio, label] : {std::pair{m_sample, sampleLabel}, std::pair{m_setup, setupLabel},
                                std::pair{m_move, moveLabel}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(radio);
        row->addWidget(label);
        // Only the move row gets the combo box, with stretch factor 1 so that it takes the spare
        // width. The other rows end in a stretch.
        if (radio == m_move)
            row->addWidget(m_companyToMove, 1);
        else
            row->addStretch();
        layout->addLayout(row);
    }
    // All three move widgets are hidden together when there is no company to move, so m_move
    // cannot be chosen then.
    const bool offerMove = !m_movable.isEmpty();
    m_move->setVisible(offerMove);
    moveLabel->setVisible(offerMove);
    m_companyToMove->setVisible(offerMove);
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
    if (m_move->isChecked()) {
        const int chosen = m_companyToMove->currentIndex();
        // With no company chosen, nothing happens and the dialog stays open.
        if (chosen < 0 || chosen >= m_movable.size())
            return;
        m_kv.CompanyFolderName = m_companyFolder->text();
        movecompany::moveWithProgress(m_kv, m_movable.at(chosen), this, QStringLiteral("Move a Company to the Server"));
        // This is reached only after moveWithProgress returns. If that call throws, Completed is
        // not set and the dialog stays open.
        Completed = true;
        done(QDialog::Accepted);
        return;
    }
    Completed = true;
    // When the sample choice is not selected, the company is made without sample data.
    const bool sample = m_sample->isChecked();
    {
        // The busy cursor ends with this block, before the message box and the preferences screen
        // appear.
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
    // A class name the registry cannot make, or an object that is not a dialog, is not shown. In
    // either case the object, if any, is still deleted next.
    if (auto *dialog = qobject_cast<QDialog *>(screen)) {
        ui::setFormClassName(dialog, preferences);
        ui::execModal(dialog);
    }
    delete screen.data();
    done(QDialog::Accepted);
}

void TFirstTimeNoFolderForm::reject()
{
    // Cancel and Esc both report that nothing was set up.
    Completed = false;
    QDialog::reject();
}
