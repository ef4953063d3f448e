/*
 * Builds the "Date of Void" dialog: a date edit bound through a record source to the CutoffDate
 * field of a parameters record, a button that opens a date picker, and OK and Cancel. The caller's
 * VoidDate is pushed into the record each time the dialog shows. OK copies the record's date back
 * into VoidDate and accepts. Cancel rejects and leaves VoidDate untouched. The edit, its mask and
 * its binding all use the one field name, CutoffDate.
 */
#include "billing/forms/SelectVoidDateForm.h"

#include "app/ParamsDM.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/SelectADateForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TSelectVoidDateForm::TSelectVoidDateForm(db::FolderDatabase &companyDb, bool dateMask, QWidget *parent)
    : QDialog(parent), m_params(std::make_unique<TParamsDM>(companyDb, dateMask))
{
    setObjectName(QStringLiteral("SelectVoidDateForm"));
    setWindowTitle(QStringLiteral("Date of Void"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto *label = new QLabel(QStringLiteral("Void Date:"), this);
    VoidDateEdit = new ui::DateEdit(this);
    VoidDateEdit->setObjectName(QStringLiteral("VoidDateEdit"));
    // The mask is the params module's mask for CutoffDate, the same field the edit is bound to
    // below.
    VoidDateEdit->setEditMask(m_params->editMask(QStringLiteral("CutoffDate")));
    // Tag 1 marks the edit for SetDataSourceByTag at the end of the constructor, which binds it
    // only once m_source exists.
    ui::setTag(VoidDateEdit, 1);
    ui::setDataField(VoidDateEdit, QStringLiteral("CutoffDate"));
    CutoffDateBtn = new QPushButton(this);
    CutoffDateBtn->setObjectName(QStringLiteral("CutoffDateBtn"));
    ui::makeDateButton(CutoffDateBtn);
    CutoffDateBtn->setFixedWidth(28);
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(VoidDateEdit, 0, 1);
    grid->addWidget(CutoffDateBtn, 0, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(OkBtn, &QPushButton::clicked, this, &TSelectVoidDateForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CutoffDateBtn, &QPushButton::clicked, this, &TSelectVoidDateForm::CutoffDateBtnClick);

    // Today goes into both the record and VoidDate, so a caller that sets nothing opens on today.
    const QDate today = QDate::currentDate();
    m_params->ParamsMem.setValue(QStringLiteral("CutoffDate"), today);
    VoidDate = today;
    m_source = new ui::RecordSource(m_params->ParamsMem, this);
    // Every widget here with tag 1 is bound to m_source; that is the date edit alone.
    SetDataSourceByTag(this, m_source, 1);
}

TSelectVoidDateForm::~TSelectVoidDateForm() = default;

void TSelectVoidDateForm::showEvent(QShowEvent *event)
{
    // What the caller put into VoidDate shows in the edit.
    m_source->setValue(QStringLiteral("CutoffDate"), VoidDate);
    QDialog::showEvent(event);
}

void TSelectVoidDateForm::OkBtnClick()
{
    // Read from the record rather than the edit, so a date typed in counts only once the binding
    // has passed it on.
    VoidDate = m_source->record().date(QStringLiteral("CutoffDate"));
    accept();
}

void TSelectVoidDateForm::CutoffDateBtnClick()
{
    // A cancelled picker leaves the date as it was. Either way focus returns to the edit with its
    // text selected.
    if (const auto picked = ui::selectADate(this))
        m_source->setValue(QStringLiteral("CutoffDate"), *picked);
    VoidDateEdit->selectAll();
    VoidDateEdit->setFocus();
}
