/*
 * Builds the filter dialog and turns its choices into results. The constructor lays out three
 * combos, a three-way billed radio group and the ignore-dates box. setUp then zeroes the header's
 * party, client and project fields, fills each combo from its list and binds it to the header, so
 * a choice in a combo lands in the header through the data source. Picking a client narrows the
 * project list through the subclass hook. OK reads the ids back from the header, sets the result
 * fields and has the subclass store them, while Cancel sets the party result to -1. setUp must run
 * before any handler, since until then m_hdr is null.
 */
#include "time/forms/FilterItemsForm.h"

#include "app/KVAcctDM.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SendKeys.h"
#include "time/MasterList.h"
#include "time/forms/FieldSource.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFilterItemsForm::TFilterItemsForm(TKVAcctDM &kvacct, const QString &partyField, const QString &partyLabel,
                                   QWidget *parent)
    : QDialog(parent), m_kvacct(kvacct), m_partyField(partyField)
{
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(363, 289);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    ui::setHelpContext(this, HelpContext);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Each combo passes its keys through this dialog's eventFilter so Del can clear it; its object
    // name is built from the party field, e.g. "EmpId" gives "EmpIdCombo".
    const auto combo = [&](const QString &name, const QString &label) {
        auto *c = new QComboBox(this);
        c->setObjectName(name);
        c->setMaxVisibleItems(15);
        c->installEventFilter(this);
        form->addRow(label, c);
        return c;
    };
    PartyCombo = combo(partyField + QStringLiteral("Combo"), partyLabel);
    CltIDCombo = combo(QStringLiteral("CltIDCombo"), QStringLiteral("Client Name:"));
    JobIDCombo = combo(QStringLiteral("JobIDCombo"), QStringLiteral("Project:"));
    layout->addLayout(form);

    BilledRadioGroup = new QGroupBox(this);
    BilledRadioGroup->setObjectName(QStringLiteral("BilledRadioGroup"));
    auto *radios = new QVBoxLayout(BilledRadioGroup);
    m_billed = new QButtonGroup(this);
    const QStringList items{QStringLiteral("Billed / Unbilled"), QStringLiteral("Unbilled Only"),
                            QStringLiteral("Billed Only")};
    // Button ids are the list positions, so checkedId gives BilledIndex directly: 0 both, 1
    // unbilled only, 2 billed only.
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], BilledRadioGroup);
        m_billed->addButton(b, i);
        radios->addWidget(b);
    }
    // Starting on "both" matches the ignore-dates box being disabled below, until "Unbilled Only"
    // is clicked.
    m_billed->button(0)->setChecked(true);
    connect(m_billed, &QButtonGroup::idClicked, this, [this] { BilledRadioGroupClick(); });
    layout->addWidget(BilledRadioGroup);

    IgnoreDatesCheckBox = new QCheckBox(QStringLiteral("Ignore Dates for Unbilled Time"), this);
    IgnoreDatesCheckBox->setObjectName(QStringLiteral("IgnoreDatesCheckBox"));
    IgnoreDatesCheckBox->setEnabled(false);
    layout->addWidget(IgnoreDatesCheckBox);

    auto *buttons = new QHBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // With auto-default off, a focused button does not become the default, so keyPressEvent
    // decides what Return does.
    for (QPushButton *b : {OkBtn, CancelBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &TFilterItemsForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TFilterItemsForm::CancelBtnClick);
    // activated fires only on a user choice, not on the setCurrentIndex calls in fill, which also
    // block signals.
    connect(CltIDCombo, &QComboBox::activated, this, [this] { CltIDComboClick(); });
}

void TFilterItemsForm::setUp(TFieldSource *hdr, Lists lists)
{
    m_hdr = hdr;
    m_lists = lists;
    // Every list starts empty, whatever the filter in force.
    for (const char *f : {"CltId", "JobId"})
        hdr->setValue(QString::fromLatin1(f), 0);
    hdr->setValue(m_partyField, 0);
    // Opens the full project list before it is copied into JobIDCombo, so the project combo starts
    // with every project.
    showAllJobs();
    fill(PartyCombo, *lists.party, m_partyField == QLatin1String("VenId") ? QStringLiteral("VenName")
                                                                           : QStringLiteral("EmpName"));
    fill(CltIDCombo, *lists.clients, QStringLiteral("CltName"));
    fill(JobIDCombo, *lists.jobs, QStringLiteral("JobName"));
    const std::pair<QComboBox *, QString> bound[] = {
        {PartyCombo, m_partyField}, {CltIDCombo, QStringLiteral("CltId")}, {JobIDCombo, QStringLiteral("JobId")}};
    // The tag and data field mark each combo for the binding layer; bindControl ties it to hdr, so
    // a choice writes its field through setValue.
    for (const auto &[c, field] : bound) {
        ui::setTag(c, 1);
        ui::setDataField(c, field);
        ui::bindControl(c, hdr);
    }
}

void TFilterItemsForm::fill(QComboBox *combo, const MasterList &list, const QString &nameField)
{
    // Blocking signals keeps clear and the refill from reporting index changes that would write
    // the header; index -1 shows no choice.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const Record &r : list.rows())
        combo->addItem(r.text(nameField), r.id(QStringLiteral("ID")));
    combo->setCurrentIndex(-1);
    // The dialog's size is fixed: a long name must not take its labels' room.
    KeepComboWidth(combo, 10);
}

int TFilterItemsForm::BilledIndex() const
{
    return m_billed->checkedId();
}

void TFilterItemsForm::SetBilledIndex(int index)
{
    // An index with no button leaves the check as it was, but the ignore-dates box is still
    // brought in line.
    if (QAbstractButton *b = m_billed->button(index))
        b->setChecked(true);
    BilledRadioGroupClick();
}

void TFilterItemsForm::CltIDComboClick()
{
    // The bound combo has already written the choice to the header; 0 or less means no client, and
    // the project list is then left unchanged.
    const int cltId = m_hdr->value(QStringLiteral("CltId")).toInt();
    if (cltId <= 0)
        return;
    showClientJobs(cltId);
    // E.g. client 7 with project 12: jobs are narrowed to client 7, the combo is refilled, and 12
    // is reselected if listed; otherwise findData gives -1 and no choice shows, while the header
    // keeps 12.
    const int jobId = m_hdr->value(QStringLiteral("JobId")).toInt();
    fill(JobIDCombo, *m_lists.jobs, QStringLiteral("JobName"));
    // The project chosen before stays chosen, listed or not.
    const QSignalBlocker block(JobIDCombo);
    JobIDCombo->setCurrentIndex(JobIDCombo->findData(jobId));
}

void TFilterItemsForm::BilledRadioGroupClick()
{
    IgnoreDatesCheckBox->setEnabled(BilledIndex() == 1);
}

void TFilterItemsForm::OkBtnClick()
{
    // qMax turns a negative header id into 0, meaning no restriction.
    const auto id = [this](const QString &f) { return qMax(0, m_hdr->value(f).toInt()); };
    partyResult() = id(m_partyField);
    ResultCltId = id(QStringLiteral("CltId"));
    ResultJobId = id(QStringLiteral("JobId"));
    // Index 0 leaves both flags false.
    ResultUnbilledOnly = BilledIndex() == 1;
    ResultBilledOnly = BilledIndex() == 2;
    ResultIgnoreDates = IgnoreDatesCheckBox->isChecked();
    // Stored before accept, so the remembered state is already set when the view reads the
    // results.
    storeResults();
    accept();
}

void TFilterItemsForm::CancelBtnClick()
{
    // -1 in the party result is how the view tells Cancel from OK; the other results keep what
    // they held.
    partyResult() = -1;
    reject();
}

void TFilterItemsForm::keyPressEvent(QKeyEvent *event)
{
    // With EnterAsTab on, Return or Enter moves to the next control instead of closing the dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_kvacct.EnterAsTab) {
        SendTabKey();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFilterItemsForm::eventFilter(QObject *watched, QEvent *event)
{
    // Del clears a list back to "all".
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (auto *c = qobject_cast<QComboBox *>(watched)) {
            // The header gets 0, meaning all, and the key is consumed so the combo does not handle
            // it too.
            c->setCurrentIndex(-1);
            m_hdr->setValue(ui::dataField(c), 0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
