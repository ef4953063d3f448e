/*
 * Lets the user pick the start-up view from eight radio buttons and stores its code, 1 to 8, in
 * the settings' DefaultView. The constructor checks the button of the stored code, and OK turns
 * the checked button back into a code. Cancel leaves the settings untouched, and the dialog
 * deletes itself once closed.
 */
#include "app/forms/SelectHomeViewForm.h"

#include "app/KVAcctSettings.h"
#include "platform/ui/HelpWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TSelectHomeViewForm::TSelectHomeViewForm(KVAcctSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("SelectHomeViewForm"));
    setWindowTitle(QStringLiteral("Home View"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAttribute(Qt::WA_DeleteOnClose);
    ui::setHelpContext(this, HelpContext);

    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(
        QStringLiteral("Please select the DEFAULT view you wish to see when starting \"Korvel Project Billing\"."), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    // Each button joins the layout as it is made, so the eight appear in the order of the calls
    // below, which is also code order.
    auto radio = [&](const char *name, const char *caption) {
        auto *r = new QRadioButton(QString::fromLatin1(caption), this);
        r->setObjectName(QLatin1String(name));
        layout->addWidget(r);
        return r;
    };
    TimeLogsRadio = radio("TimeLogsRadio", "Time Logs View");
    InvoicesRadio = radio("InvoicesRadio", "Invoices View");
    CheckbookRadio = radio("CheckbookRadio", "Checkbook View");
    ClientHomeRadio = radio("ClientHomeRadio", "Client Home View");
    ClientRecapRadio = radio("ClientRecapRadio", "Client Recap View");
    ClientArRadio = radio("ClientArRadio", "Client A/R View");
    EmployeeRecapRadio = radio("EmployeeRecapRadio", "Employee Recap View");
    ProjectsRadio = radio("ProjectsRadio", "Projects View");

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &TSelectHomeViewForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Listed in code order, so code n sits at index n - 1: a stored 5 checks byCode[4], the Client
    // Recap button.
    const QVector<QRadioButton *> byCode{TimeLogsRadio, InvoicesRadio, CheckbookRadio, ClientHomeRadio,
                                         ClientRecapRadio, ClientArRadio, EmployeeRecapRadio, ProjectsRadio};
    // Code 1 and anything outside 2 to 8, such as 0 or 9, fall back to the Time Logs button.
    const int code = m_settings.DefaultView;
    (code >= 2 && code <= 8 ? byCode[code - 1] : TimeLogsRadio)->setChecked(true);
}

void TSelectHomeViewForm::OkBtnClick()
{
    const QVector<QPair<QRadioButton *, int>> order{{InvoicesRadio, 2},    {CheckbookRadio, 3}, {ClientHomeRadio, 4},
                                                    {ClientRecapRadio, 5}, {ClientArRadio, 6},  {EmployeeRecapRadio, 7},
                                                    {ProjectsRadio, 8}};
    // Time Logs is not in the list: it is the code 1 left when none of the others is checked. With
    // Projects checked the loop stops at code 8.
    int code = 1;
    for (const auto &[button, value] : order)
        if (button->isChecked()) {
            code = value;
            break;
        }
    m_settings.DefaultView = code;
    accept();
}
