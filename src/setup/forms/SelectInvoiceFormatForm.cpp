/*
 * Lets the user pick one of three invoice layouts, shows a text mock-up of the chosen one, and
 * posts the choice as an InvoiceType code. The constructor opens the defaults record of its own
 * TInvoiceSetupDM for editing and reads InvoiceType to check a radio button. ShowSample then shows
 * only the matching sample. OkBtnClick posts the code through PostInvoiceType and accepts. The
 * destructor cancels the defaults edit if it is still open, so closing without OK discards it.
 */
#include "setup/forms/SelectInvoiceFormatForm.h"

#include "setup/InvoiceSetupDM.h"
#include "setup/forms/SetupFormKit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds one sample panel: a fixed 220 x 280 boxed label with centred, wrapped text sketching the
// layout, owned by the group box passed as parent.
QLabel *sample(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFixedSize(220, 280);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    l->setWordWrap(true);
    return l;
}

} // namespace

TSelectInvoiceFormatForm::TSelectInvoiceFormatForm(TKVAcctDM &kvacct, QWidget *parent)
    : RecordDialog(parent), m_setup(std::make_unique<TInvoiceSetupDM>(kvacct))
{
    setupforms::dressDialog(this, QStringLiteral("SelectInvoiceFormatForm"), QStringLiteral("Invoice Format"),
                            HelpContext);
    // All three buttons share this dialog as parent, so Qt's auto-exclusive radio buttons let only
    // one be checked at a time.
    StandardRadioBtn = new QRadioButton(QStringLiteral("Standard Detail Invoice Format"), this);
    StandardRadioBtn->setObjectName(QStringLiteral("StandardRadioBtn"));
    RecapRadioBtn = new QRadioButton(QStringLiteral("Recap Invoice Format"), this);
    RecapRadioBtn->setObjectName(QStringLiteral("RecapRadioBtn"));
    ColumnLinesRadioBtn =
        new QRadioButton(QStringLiteral("Invoice with Column Lines (Fits No. 9 Window Envelope)"), this);
    ColumnLinesRadioBtn->setObjectName(QStringLiteral("ColumnLinesRadioBtn"));
    auto *samples = new QGroupBox(QStringLiteral(" Sample Invoice "), this);
    samples->setObjectName(QStringLiteral("SampleGroupBox"));
    StandardSampleImage = sample(samples, QStringLiteral("StandardSampleImage"),
                                 QStringLiteral("INVOICE\n\nDate  Description  Hours  Rate  Amount\n"
                                                "one line for each time log and expense"));
    RecapSampleImage = sample(samples, QStringLiteral("RecapSampleImage"),
                              QStringLiteral("INVOICE\n\nHOURS:  total\nEXPENSES:  total\nPURCHASES:  total"));
    ColumnLinesSampleImage = sample(samples, QStringLiteral("ColumnLinesSampleImage"),
                                    QStringLiteral("INVOICE\n\n| Date | Description | Hours | Rate | Amount |\n"
                                                   "address placed for a No. 9 window envelope"));
    auto *sampleLayout = new QHBoxLayout(samples);
    sampleLayout->addWidget(StandardSampleImage);
    sampleLayout->addWidget(RecapSampleImage);
    sampleLayout->addWidget(ColumnLinesSampleImage);
    // makeButtons comes from RecordDialog and must run before the button row below, which places
    // OkBtn and CancelBtn.
    makeButtons();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(StandardRadioBtn);
    layout->addWidget(RecapRadioBtn);
    layout->addWidget(ColumnLinesRadioBtn);
    layout->addWidget(samples);
    layout->addWidget(new QLabel(QStringLiteral("Select the Format of the Invoices you print."), this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // With a fixed size constraint the dialog follows the layout's size hint, so it resizes as
    // samples are hidden and shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The code is read from DefaultsTbl's edit buffer after EditDefaults. An InvoiceType outside 0
    // to 2 checks no button, and ShowSample then hides all three samples.
    m_setup->EditDefaults();
    m_table = &m_setup->DefaultsTbl;
    switch (m_table->buffer().value(QStringLiteral("InvoiceType")).toInt()) {
    case 0: StandardRadioBtn->setChecked(true); break;
    case 1: RecapRadioBtn->setChecked(true); break;
    case 2: ColumnLinesRadioBtn->setChecked(true); break;
    default: break;
    }
    // Called once by hand for the initial state. clicked is emitted only by user clicks, not by
    // the setChecked above, and it is connected only after that call.
    ShowSample();
    for (QRadioButton *b : {StandardRadioBtn, RecapRadioBtn, ColumnLinesRadioBtn})
        connect(b, &QRadioButton::clicked, this, &TSelectInvoiceFormatForm::ShowSample);
}

TSelectInvoiceFormatForm::~TSelectInvoiceFormatForm()
{
    // An edit of DefaultsTbl still open when the dialog goes away is cancelled rather than left
    // pending.
    if (m_setup->DefaultsTbl.isEditing())
        m_setup->DefaultsTbl.Cancel();
    m_table = nullptr;
}

void TSelectInvoiceFormatForm::ShowSample()
{
    StandardSampleImage->setVisible(StandardRadioBtn->isChecked());
    RecapSampleImage->setVisible(RecapRadioBtn->isChecked());
    ColumnLinesSampleImage->setVisible(ColumnLinesRadioBtn->isChecked());
}

void TSelectInvoiceFormatForm::OkBtnClick()
{
    const int type = RecapRadioBtn->isChecked() ? 1 : ColumnLinesRadioBtn->isChecked() ? 2 : 0;
    m_setup->PostInvoiceType(type);
    m_closing = true;
    accept();
}
