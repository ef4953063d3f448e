/*
 * Offers the employees read through a TParamsDM and writes the chosen one into TKVAcctDM's
 * CurrentEmpName and CurrentEmpId. The constructor fills the combo box and EmpIdList side by side,
 * so an item's index is also the index of its ID, and then preselects the employee who is already
 * current. OK takes the selection, while Cancel, Esc and the close box clear the current employee.
 */
#include "app/forms/EmployeeLoginForm.h"

#include "app/KVAcctDM.h"
#include "app/ParamsDM.h"
#include "platform/ui/HelpWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

TEmployeeLoginForm::TEmployeeLoginForm(TKVAcctDM &kvacct, QWidget *parent) : QDialog(parent), m_kvacct(kvacct)
{
    setObjectName(QStringLiteral("EmployeeLoginForm"));
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    ui::setHelpContext(this, HelpContext);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    const QPixmap image(QStringLiteral(":/images/login.jpg"));
    if (!image.isNull())
        picture->setPixmap(image.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *label = new QLabel(QStringLiteral("Employee:"), this);
    EmpNameComboBox = new QComboBox(this);
    EmpNameComboBox->setObjectName(QStringLiteral("EmpNameComboBox"));
    EmpNameComboBox->setEditable(false);
    EmpNameComboBox->setMinimumWidth(220);
    label->setBuddy(EmpNameComboBox);
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(picture, 0, 0, 2, 1);
    grid->addWidget(label, 0, 1);
    grid->addWidget(EmpNameComboBox, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(OkBtn, &QPushButton::clicked, this, &TEmployeeLoginForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TEmployeeLoginForm::CancelBtnClick2);

    // FormCreate.
    m_params = new TParamsDM(kvacct.KVAcctDatabase, kvacct.DateMask, this);
    m_params->OpenEmployees();
    FillEmployeeList();
    SelectCurrentEmployee();
}

TEmployeeLoginForm::~TEmployeeLoginForm() = default;

void TEmployeeLoginForm::FillEmployeeList()
{
    // Both lists are cleared together so that the combo box index and EmpIdList stay in step.
    EmpIdList.clear();
    EmpNameComboBox->clear();
    for (const Record &e : std::as_const(m_params->EmployeeTbl)) {
        EmpIdList << QString::number(e.integer(QStringLiteral("ID")));
        EmpNameComboBox->addItem(e.text(QStringLiteral("EmpName")));
    }
}

void TEmployeeLoginForm::SelectCurrentEmployee()
{
    // Index -1 shows no name. It stays that way when no employee is current (ID 0 or below) or
    // when the current ID is not listed, e.g. CurrentEmpId 7 with no employee of ID 7.
    EmpNameComboBox->setCurrentIndex(-1);
    if (m_kvacct.CurrentEmpId <= 0)
        return;
    const int at = int(EmpIdList.indexOf(QString::number(m_kvacct.CurrentEmpId)));
    if (at >= 0)
        EmpNameComboBox->setCurrentIndex(at);
}

void TEmployeeLoginForm::OkBtnClick()
{
    const int at = EmpNameComboBox->currentIndex();
    // With nothing selected, the current employee is left as it was, yet the dialog still closes
    // as accepted.
    if (at >= 0 && at < EmpIdList.size()) {
        m_kvacct.CurrentEmpName = EmpNameComboBox->itemText(at);
        m_kvacct.CurrentEmpId = EmpIdList.at(at).toInt();
    }
    m_closing = true;
    accept();
}

void TEmployeeLoginForm::CancelBtnClick2()
{
    m_kvacct.CurrentEmpName.clear();
    m_kvacct.CurrentEmpId = -1;
    // Once OK or Cancel has run, the reject override does nothing, so a later reject cannot undo
    // the choice just made.
    m_closing = true;
    QDialog::reject();
}

void TEmployeeLoginForm::reject()
{
    // Esc and the close box go the way of the Cancel button.
    if (!m_closing)
        CancelBtnClick2();
}
