/*
 * Shows the two start/stop time settings as checkboxes and writes them back on OK. When the dialog
 * opens, the boxes are filled from the pair returned by TInvoiceSetupDM::StartStopTimes: the first
 * value sets the tracking box and the second sets the invoice box. OK passes both boxes to
 * SaveStartStopTimes in one call. Cancel closes without writing anything.
 */
#include "setup/forms/SetStartStopTimeTrackingForm.h"

#include "platform/core/Errors.h"
#include "platform/ui/Messages.h"
#include "setup/InvoiceSetupDM.h"
#include "setup/forms/SetupFormKit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSetStartStopTimeTrackingForm::TSetStartStopTimeTrackingForm(TKVAcctDM &kvacct, QWidget *parent)
    : QDialog(parent), m_kv(kvacct)
{
    setupforms::dressDialog(this, QStringLiteral("SetStartStopTimeTrackingForm"),
                            QStringLiteral("Track Start/Stop Times"), HelpContext);
    TrackStartStopCheckBox = new QCheckBox(QStringLiteral("Track Start/Stop Times"), this);
    TrackStartStopCheckBox->setObjectName(QStringLiteral("TrackStartStopCheckBox"));
    ShowOnInvoiceCheckBox = new QCheckBox(QStringLiteral("Show Start/Stop Times on Invoices"), this);
    ShowOnInvoiceCheckBox->setObjectName(QStringLiteral("ShowOnInvoiceCheckBox"));
    auto *trackText = new QLabel(
        QStringLiteral("If you check \"Track Start/Stop Times\", you will be able to view any Start/Stop times you "
                       "enter.  However, by choosing this option, you will not be able to \"Pause\" Timers in order "
                       "start another Timer, as the Start/Stop Times would become inaccurate."),
        this);
    trackText->setObjectName(QStringLiteral("TrackText"));
    auto *showText = new QLabel(QStringLiteral("If \"Show Start/Stop Times on Invoices\" is checked, then Time Logs "
                                               "which have Start/Stop Times will show on the Invoice as part of the "
                                               "Description."),
                                this);
    showText->setObjectName(QStringLiteral("ShowText"));
    trackText->setWordWrap(true);
    showText->setWordWrap(true);
    OkBtn = setupforms::button(this, QStringLiteral("OkBtn"), QStringLiteral("&OK"));
    // OK is the default button, so Return in the dialog presses it; buttons from
    // setupforms::button have auto-default turned off, so they never take this role.
    OkBtn->setDefault(true);
    CancelBtn = setupforms::button(this, QStringLiteral("CancelBtn"), QStringLiteral("&Cancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TrackStartStopCheckBox);
    layout->addWidget(trackText);
    layout->addWidget(ShowOnInvoiceCheckBox);
    layout->addWidget(showText);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // As high as the texts need when wrapped at the dialog's width.
    resize(440, qMax(sizeHint().height(), heightForWidth(440)));

    try {
        // A TInvoiceSetupDM is built over the shared account module only for this read. If it
        // throws a KorvelError, the boxes keep the unchecked state they were created with.
        const QPair<bool, bool> flags = TInvoiceSetupDM(m_kv).StartStopTimes();
        TrackStartStopCheckBox->setChecked(flags.first);
        ShowOnInvoiceCheckBox->setChecked(flags.second);
    } catch (const KorvelError &) {
        // Unreadable settings show as off; OK writes what the user then sees.
    }
    // Cancel goes straight to reject, so it never touches the stored settings.
    connect(OkBtn, &QPushButton::clicked, this, &TSetStartStopTimeTrackingForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog is accepted only when SaveStartStopTimes returns without a KorvelError, so an
// Accepted result means both values were stored.
void TSetStartStopTimeTrackingForm::OkBtnClick()
{
    try {
        TInvoiceSetupDM(m_kv).SaveStartStopTimes(TrackStartStopCheckBox->isChecked(),
                                                 ShowOnInvoiceCheckBox->isChecked());
    } catch (const KorvelError &e) {
        // The message is a fixed first line, a blank line, then the error's own text. The return
        // that follows keeps the dialog open with the user's choices still checked.
        ui::Messages::error(QStringLiteral("The Start/Stop Time settings could not be saved.\r\n\r\n") + e.message());
        return;
    }
    accept();
}
